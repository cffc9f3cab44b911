; <title>
; CanCam device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G00 G17 G40 G21 G54
G91
; Cut @ 20 mm/sec, 80% power
M05
G0X5Y5
G0 Z-1
G4 P50
; Layer Square Pass 1 of 3
M03
G1X10F1200
G1Y10
G1X-10
G1Y-10
; Layer Square Pass 2 of 3
M05
G0 Z-0.5
M03
G1X10
G1Y10
G1X-10
G1Y-10
; Layer Square Pass 3 of 3
M05
G0 Z-0.5
M03
G1X10
G1Y10
G1X-10
G1Y-10
G1X2
G1
M05
G0 Z2
; Cut @ 10 mm/sec, 50% power
M05
G0X18Y0
; Layer Line Pass 1 of 2
M03
G1X10F600
G1Y5
; Layer Line Pass 2 of 2
G1Y-5
G1X-10
M05
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M05
G0X-20Y20
; Layer Fill
M03
G1X2F6000
M05
G1X2
M03
G1X2.5
G1
; Image @ 80 mm/sec, 60% power
M05
G0X-6.5Y10
; Layer Photo
M03
G1X0.1F4800
M03
G1X0.1
M03
G1X0.2
M05
G1X0.6
M03
G1X0.1
G1
M05
G1 S0
; return to starting pos
G0 X-6.1Y-35
M2
; ---- clustered ----
; <title>
; CanCam device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G00 G17 G40 G21 G54
G90
; GCode clustering enabled (max 8)
G4 P1
; Cut @ 20 mm/sec, 80% power
M05
G0X10Y10
G4 P50
; Layer Square Pass 1 of 3
M03
G1X20F1200
G1Y20
G1X10
G1Y10
; Layer Square Pass 2 of 3
G1X20
G1Y20
G1X10
G1Y10
; Layer Square Pass 3 of 3
G1X20
G1Y20
G1X10
G1Y10
G1X12
G1
; Cut @ 10 mm/sec, 50% power
M05
G0X30Y10
; Layer Line Pass 1 of 2
M03
G1X40F600
G1Y15
; Layer Line Pass 2 of 2
G1Y10
G1X30
M05
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M05
G0X10Y30
; Layer Fill
G91
M03
G1X2F6000
M05
G1X2
M03
G1X2.5
G90
G1
; Image @ 80 mm/sec, 60% power
M05
G0X10Y40
; Layer Photo
G91
M03
G1X0.1F4800
M03
G1X0.1
M03
G1X0.2
M05
G1X0.6
M03
G1X0.1
G90
G1
M05
G1 S0
G90
; return to user-defined finish pos
G0 X0Y0
M2
