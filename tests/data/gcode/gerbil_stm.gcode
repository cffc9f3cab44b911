; <title>
; Gerbil-STM device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G00 G17 G40 G21 G54
G91
M4
; Cut @ 20 mm/sec, 80% power
M8
G0 X5Y5
G0 Z-1
M3
G1 F100 S900
G4 P50
G1 S0
G0
M4
; Layer Square Pass 1 of 3
G1 X10S800F1200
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
M8
G0 X18Y0
; Layer Line Pass 1 of 2
G1 X10S500F600
G1 Y5
; Layer Line Pass 2 of 2
G1 Y-5
G1 X-10
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M8
G0 X-20Y20
; Layer Fill
G1 X2F6000S400
G1 X2S0
G1 X2.5S400
; Image @ 80 mm/sec, 60% power
M8
G0 X-6.5Y10
; Layer Photo
G1 X0.1F4800S180
G1 X0.1S360
G1 X0.2S600
G1 X0.6S0
G1 X0.1S300
M9
G1 S0
M5
; return to starting pos
G0 X-6.1Y-35
M2
; ---- clustered ----
; <title>
; Gerbil-STM device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G00 G17 G40 G21 G54
G90
; GCode clustering enabled (max 8)
G4 P1
M4
; Cut @ 20 mm/sec, 80% power
M8
G0 X10Y10
M3
G1 F100 S900
G4 P50
G1 S0
G0
M4
; Layer Square Pass 1 of 3
G1 X20S800F1200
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
M8
G0 X30Y10
; Layer Line Pass 1 of 2
G1 X40S500F600
G1 Y15
; Layer Line Pass 2 of 2
G1 Y10
G1 X30
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M8
G0 X10Y30
; Layer Fill
G91
G1 X2F6000S400
G1 X2S0
G1 X2.5S400
G90
; Image @ 80 mm/sec, 60% power
M8
G0 X10Y40
; Layer Photo
G91
G1 X0.4F4800S180:360:600:600
G1 X0.6S0
G1 X0.1S300
G90
M9
G1 S0
M5
G90
; return to user-defined finish pos
G0 X0Y0
M2
