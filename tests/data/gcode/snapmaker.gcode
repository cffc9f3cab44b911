;Header Start
;header_type: laser
;file_total_lines:96
;max_x(mm): 35
;max_y(mm): 35
;max_z(mm): 0
;min_x(mm): 5
;min_y(mm): 5
;min_z(mm): 0
;thumbnail: data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAYAAAAMJL+VAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAA40lEQVQ4je2SPYqEQBCF3ywKQiMYGgoFHsQDmBoaincwMfcWZkZeob2GGJgJokJjplKbNboz0c5PsOzL6oOqL3gFPkVKyUEQ8DAM/KrcmJnxxny98/hHBMZ5UEphHEeYpolt2wAARPSc4VxIWZZMRBxFERMRE9F/yX9AcPmiJElQVRUcx9Fs33es64plWZ4X+L6PMAyR57lmfd8jjuNfHb8TWJYF27bheZ5mx3HAMIyfew/TdR2EEHBdV7OXdlAUBeq6vrDPlty2LaSUSNNUM6UU5nm+W8yyDNM0XVjTNBBCXNg3rZPxpf1kYP8AAAAASUVORK5CYII=
;Header End
; <title>
; SnapMaker device profile, current position
; Bounds: X5 Y5 to X35 Y35

;USER START SCRIPT
M117 start
;USER START SCRIPT

G21
G91
; Cut @ 20 mm/sec, 80% power
M106 P0 S255
M05
G0 X5 Y5
G0 Z-1
G4 P50
; Layer Square Pass 1 of 3
M03 P80 S204
G1 X10F1200
G1  Y10
G1 X-10
G1  Y-10
; Layer Square Pass 2 of 3
M05
G0 Z-0.5
M03 P80 S204
G1 X10
G1  Y10
G1 X-10
G1  Y-10
; Layer Square Pass 3 of 3
M05
G0 Z-0.5
M03 P80 S204
G1 X10
G1  Y10
G1 X-10
G1  Y-10
G1 X2
M05
G0 Z2
; Cut @ 10 mm/sec, 50% power
M106 P0 S255
M05
G0 X18 Y0
; Layer Line Pass 1 of 2
M03 P50 S127.5
G1 X10F600
G1  Y5
; Layer Line Pass 2 of 2
G1  Y-5
G1 X-10
M05
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M106 P0 S255
M05
G0 X-20 Y20
; Layer Fill
M03 P40 S102
G1 X2 F6000
M05
G1 X2
M03 P40 S102
G1 X2.5
; Image @ 80 mm/sec, 60% power
M106 P0 S255
M05
G0 X-6.5 Y10
; Layer Photo
M03 P18 S45.9
G1 X0.1 F4800
M03 P36 S91.8
G1 X0.1
M03 P60 S153
G1 X0.2
M05
G1 X0.6
M03 P30 S76.5
G1 X0.1
M107
M05
; return to starting pos
G0 X-6.1 Y-35
; ---- clustered ----
;Header Start
;header_type: laser
;file_total_lines:87
;max_x(mm): 40
;max_y(mm): 40
;max_z(mm): 0
;min_x(mm): 10
;min_y(mm): 10
;min_z(mm): 0
;thumbnail: data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAYAAAAMJL+VAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAA40lEQVQ4je2SPYqEQBCF3ywKQiMYGgoFHsQDmBoaincwMfcWZkZeob2GGJgJokJjplKbNboz0c5PsOzL6oOqL3gFPkVKyUEQ8DAM/KrcmJnxxny98/hHBMZ5UEphHEeYpolt2wAARPSc4VxIWZZMRBxFERMRE9F/yX9AcPmiJElQVRUcx9Fs33es64plWZ4X+L6PMAyR57lmfd8jjuNfHb8TWJYF27bheZ5mx3HAMIyfew/TdR2EEHBdV7OXdlAUBeq6vrDPlty2LaSUSNNUM6UU5nm+W8yyDNM0XVjTNBBCXNg3rZPxpf1kYP8AAAAASUVORK5CYII=
;Header End
; <title>
; SnapMaker device profile, absolute coords
; Bounds: X10 Y10 to X40 Y40
G21
G90
; Cut @ 20 mm/sec, 80% power
M106 P0 S255
M05
G0 X10 Y10
G4 P50
; Layer Square Pass 1 of 3
M03 P80 S204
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
M106 P0 S255
M05
G0 X30 Y10
; Layer Line Pass 1 of 2
M03 P50 S127.5
G1 X40F600
G1  Y15
; Layer Line Pass 2 of 2
G1  Y10
G1 X30
M05
G0
G4 P100
; Scan @ 100 mm/sec, 40% power
M106 P0 S255
M05
G0 X10 Y30
; Layer Fill
G91
M03 P40 S102
G1 X2 F6000
M05
G1 X2
M03 P40 S102
G1 X2.5
G90
; Image @ 80 mm/sec, 60% power
M106 P0 S255
M05
G0 X10 Y40
; Layer Photo
G91
M03 P18 S45.9
G1 X0.1 F4800
M03 P36 S91.8
G1 X0.1
M03 P60 S153
G1 X0.2
M05
G1 X0.6
M03 P30 S76.5
G1 X0.1
G90
M107
M05
G90
; return to user-defined finish pos
G0 X0 Y0
