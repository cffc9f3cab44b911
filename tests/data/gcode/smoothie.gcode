; <title>
; Smoothieware device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G00 G17 G40 G21 G54
G91
M3
; Cut @ 20 mm/sec, 80% power
M106
G0 X5Y5
G0 Z-1
G91
G1 Z0.01 F24 S0.9
G1 Z-0.01 F24 S0.9
G1 S0
G0
; Layer Square Pass 1 of 3
G1 X10S0.8F1200
G1 Y10
G1 X-10
G1 Y-10
; Layer Square Pass 2 of 3
G0 Z-0.5
G1 X10
G1 Y10
G1 X-10
G1 Y-10
; Layer Square Pass 3 of 3
G0 Z-0.5
G1 X10
G1 Y10
G1 X-10
G1 Y-10
G1 X2
G0 Z2
; Cut @ 10 mm/sec, 50% power
M106
G0 X18Y0
; Layer Line Pass 1 of 2
G1 X10S0.5F600
G1 Y5
; Layer Line Pass 2 of 2
G1 Y-5
G1 X-10
G0
G4 P0.1
; Scan @ 100 mm/sec, 40% power
M106
G0 X-20Y20
; Layer Fill
G1 X2F6000S0.4
G1 X2S0
G1 X2.5S0.4
; Image @ 80 mm/sec, 60% power
M106
G0 X-6.5Y10
; Layer Photo
G1 X0.1F4800S0.18
G1 X0.1S0.36
G1 X0.2S0.6
G1 X0.6S0
G1 X0.1S0.3
M107
G1 S0
M5
; return to starting pos
G0 X-6.1Y-35
M2
; ---- clustered ----
; <title>
; Smoothieware device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G00 G17 G40 G21 G54
G90
; GCode clustering enabled (max 8)
G4 P1
M3
; Cut @ 20 mm/sec, 80% power
M106
G0 X10Y10
G91
G1 Z0.01 F24 S0.9
G1 Z-0.01 F24 S0.9
G1 S0
G0
G90
; Layer Square Pass 1 of 3
G1 X20S0.8F1200
G1 Y20
G1 X10
G1 Y10
; Layer Square Pass 2 of 3
G1 X20
G1 Y20
G1 X10
G1 Y10
; Layer Square Pass 3 of 3
G1 X20
G1 Y20
G1 X10
G1 Y10
G1 X12
; Cut @ 10 mm/sec, 50% power
M106
G0 X30Y10
; Layer Line Pass 1 of 2
G1 X40S0.5F600
G1 Y15
; Layer Line Pass 2 of 2
G1 Y10
G1 X30
G0
G4 P0.1
; Scan @ 100 mm/sec, 40% power
M106
G0 X10Y30
; Layer Fill
G91
G1 X2F6000S0.4
G1 X2S0
G1 X2.5S0.4
G90
; Image @ 80 mm/sec, 60% power
M106
G0 X10Y40
; Layer Photo
G91
G1 X0.4F4800S0.18:0.36:0.6:0.6
G1 X0.6S0
G1 X0.1S0.3
G90
M107
G1 S0
M5
G90
; return to user-defined finish pos
G0 X0Y0
M2
