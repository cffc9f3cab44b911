; <title>
; Marlin device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G21
G91
; Cut @ 20 mm/sec, 80% power
M8
M106 S0 
G0 X5 Y5
G0 Z-1
G4 P50
; Layer Square Pass 1 of 3
M106 S204
G1 X10F1200
G1  Y10
G1 X-10
G1  Y-10
; Layer Square Pass 2 of 3
M106 S0 
G0 Z-0.5
M106 S204
G1 X10
G1  Y10
G1 X-10
G1  Y-10
; Layer Square Pass 3 of 3
M106 S0 
G0 Z-0.5
M106 S204
G1 X10
G1  Y10
G1 X-10
G1  Y-10
G1 X2
M106 S0 
G0 Z2
; Cut @ 10 mm/sec, 50% power
M8
M106 S0 
G0 X18 Y0
; Layer Line Pass 1 of 2
M106 S127.5
G1 X10F600
G1  Y5
; Layer Line Pass 2 of 2
G1  Y-5
G1 X-10
M106 S0 
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M8
M106 S0 
G0 X-20 Y20
; Layer Fill
M106 S102
G1 X2 F6000
M106 S0 
G1 X2
M106 S102
G1 X2.5
; Image @ 80 mm/sec, 60% power
M8
M106 S0 
G0 X-6.5 Y10
; Layer Photo
M106 S45.9
G1 X0.1 F4800
M106 S91.8
G1 X0.1
M106 S153
G1 X0.2
M106 S0 
G1 X0.6
M106 S76.5
G1 X0.1
M9
M106 S0
; return to starting pos
G0 X-6.1 Y-35
; ---- clustered ----
; <title>
; Marlin device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G21
G90
; Cut @ 20 mm/sec, 80% power
M8
M106 S0 
G0 X10 Y10
G4 P50
; Layer Square Pass 1 of 3
M106 S204
G1 X20F1200
G1  Y20
G1 X10
G1  Y10
; Layer Square Pass 2 of 3
G1 X20
G1  Y20
G1 X10
G1  Y10
; Layer Square Pass 3 of 3
G1 X20
G1  Y20
G1 X10
G1  Y10
G1 X12
; Cut @ 10 mm/sec, 50% power
M8
M106 S0 
G0 X30 Y10
; Layer Line Pass 1 of 2
M106 S127.5
G1 X40F600
G1  Y15
; Layer Line Pass 2 of 2
G1  Y10
G1 X30
M106 S0 
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M8
M106 S0 
G0 X10 Y30
; Layer Fill
G91
M106 S102
G1 X2 F6000
M106 S0 
G1 X2
M106 S102
G1 X2.5
G90
; Image @ 80 mm/sec, 60% power
M8
M106 S0 
G0 X10 Y40
; Layer Photo
G91
M106 S45.9
G1 X0.1 F4800
M106 S91.8
G1 X0.1
M106 S153
G1 X0.2
M106 S0 
G1 X0.6
M106 S76.5
G1 X0.1
G90
M9
M106 S0
G90
; return to user-defined finish pos
G0 X0 Y0
