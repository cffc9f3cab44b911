; <title>
; GRBL-M3 (1.1e or earlier) device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G00 G17 G40 G21 G54
G91
; Cut @ 20 mm/sec, 80% power
M8
M5
G0 X5Y5
G0 Z-1
M3
G1 F100 S229.5
G4 P0.05
G1 S0
G0
M5
; Layer Square Pass 1 of 3
M3
G1 X10S204F1200
G1 Y10
G1 X-10
G1 Y-10
; Layer Square Pass 2 of 3
M5
G0 Z-0.5
M3
G1 X10
G1 Y10
G1 X-10
G1 Y-10
; Layer Square Pass 3 of 3
M5
G0 Z-0.5
M3
G1 X10
G1 Y10
G1 X-10
G1 Y-10
G1 X2
G1 S0
M5
G0 Z2
; Cut @ 10 mm/sec, 50% power
M8
M5
G0 X18Y0
; Layer Line Pass 1 of 2
M3
G1 X10S127.5F600
G1 Y5
; Layer Line Pass 2 of 2
G1 Y-5
G1 X-10
M5
G0
G4 P0.1
; Scan @ 100 mm/sec, 40% power
M8
M5
G0 X-20Y20
; Layer Fill
M3
G1 X2F6000S102
G1 X2S0
G1 X2.5S102
G1 S0
; Image @ 80 mm/sec, 60% power
M8
M5
G0 X-6.5Y10
; Layer Photo
M3
G1 X0.1F4800S45.9
G1 X0.1S91.8
G1 X0.2S153
G1 X0.6S0
G1 X0.1S76.5
G1 S0
M5
M9
G1 S0
; return to starting pos
G0 X-6.1Y-35
M2
; ---- clustered ----
; <title>
; GRBL-M3 (1.1e or earlier) device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G00 G17 G40 G21 G54
G90
; GCode clustering enabled (max 8)
G4 P1
; Cut @ 20 mm/sec, 80% power
M8
M5
G0 X10Y10
M3
G1 F100 S229.5
G4 P0.05
G1 S0
G0
M5
; Layer Square Pass 1 of 3
M3
G1 X20S204F1200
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
G1 S0
; Cut @ 10 mm/sec, 50% power
M8
M5
G0 X30Y10
; Layer Line Pass 1 of 2
M3
G1 X40S127.5F600
G1 Y15
; Layer Line Pass 2 of 2
G1 Y10
G1 X30
M5
G0
G4 P0.1
; Scan @ 100 mm/sec, 40% power
M8
M5
G0 X10Y30
; Layer Fill
G91
M3
G1 X2F6000S102
G1 X2S0
G1 X2.5S102
G90
G1 S0
; Image @ 80 mm/sec, 60% power
M8
M5
G0 X10Y40
; Layer Photo
G91
M3
G1 X0.1F4800S45.9
G1 X0.1S91.8
G1 X0.2S153
G1 X0.6S0
G1 X0.1S76.5
G90
G1 S0
M5
M9
G1 S0
G90
; return to user-defined finish pos
G0 X0Y0
M2
