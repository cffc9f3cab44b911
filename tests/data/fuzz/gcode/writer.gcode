; <title>
; GRBL device profile, current position
; Bounds: X5 Y5 to X35 Y17

G00 G17 G40 G21 G54
G91
M4
; Cut @ 20 mm/sec, 80% power
M8
G0 X5Y5
M3
G1 F100 S900
G4 P0.05
G1 S0
G0
M4
; Layer Square Pass 1 of 1
G1 X10S800F1200
G1 Y10
G1 X-10
G1 Y-10
; Cut @ 10 mm/sec, 50% power
G0 X20Y0
; Layer Line Pass 1 of 1
G1 X10S500F600
G1 Y5
G4 P0.1
; Image @ 80 mm/sec, 60% power
M8
G0 X-30Y7
; Layer Photo
G1 X0.4F4800S180:180:0:600
G1 X0.6S0
G1 X0.1S300
M9
G1 S0
M5
; return to starting pos
G0 X-6.1Y-17
M2
