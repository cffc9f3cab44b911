;<title>
;Custom GCode device profile, absolute coords
;Bounds: X10 Y10 to X20 Y40
G00 G17 G40 G21;Restore metric mode
G54
G90;Restore absolute mode
;Cut @ 20 mm/sec, 80% power

M8
M106 S0 ;tool off
G0 X10Y10
G91;Restore relative mode
G0 Z-1
G90;Restore absolute mode
G4 P250
;Layer Square Pass 1 of 2
M106 S204 ;tool on
M106 S204 ;tool on
G1 X20F1200
G1 Y20
;Layer Square Pass 2 of 2
M106 S204 ;tool on
G91;Restore relative mode
M106 S0 ;tool off
G0 Z-0.5
G90;Restore absolute mode
M106 S204 ;tool on
G1 Y10
G1 X10
G1 
G91;Restore relative mode
M106 S0 ;tool off
G0 Z1.5
G90;Restore absolute mode
;Image @ 80 mm/sec, 60% power

M8
M106 S0 ;tool off
G0 X10Y40
;Layer Photo
M106 S153 ;tool on
G91
M106 S76.5 ;tool on
M106 S76.5
G1 X0.5F4800
M106 S0
G1 X0.5
M106 S153
G1 X1
G90;Restore absolute mode
G1 
M106 S0 ;tool off
M9
G90;Restore absolute mode
;return to user-defined finish pos
G0 X0Y0
M2
