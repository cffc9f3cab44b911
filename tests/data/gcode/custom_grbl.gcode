;<title>
;Custom GCode device profile, absolute coords
;Bounds: X10 Y10 to X20 Y40
G00 G17 G40 G21;Restore metric mode
G54
G90;Restore absolute mode
;Cut @ 20 mm/sec, 80% power

M8
M5
G0 X10Y10
G91;Restore relative mode
G0 Z-1
G90;Restore absolute mode
G4 P0.25
;Layer Square Pass 1 of 2
M4
M4
G1 X20S800F1200
G1 Y20
;Layer Square Pass 2 of 2
M4
G91;Restore relative mode
M5
G0 Z-0.5
G90;Restore absolute mode
M4
G1 Y10
G1 X10
G1 S0
G91;Restore relative mode
M5
G0 Z1.5
G90;Restore absolute mode
;Image @ 80 mm/sec, 60% power

M8
M5
G0 X10Y40
;Layer Photo
M4
G91
M4
G1 X0.5S300F4800
G1 X0.5S0
G1 X1S600
G90;Restore absolute mode
G1 S0
M5
M9
G90;Restore absolute mode
;return to user-defined finish pos
G0 X0Y0
M2
