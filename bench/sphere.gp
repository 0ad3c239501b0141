# The default Kestrune picture as near as gnuplot draws it: the sphere of radius 3 with fi from 0
# to 6.28 and psi from -1.57 to 1.57 as 50 by 51 iso-lines, seen from 30 degrees round and 20
# up, in a square PNG. Used by bench/render-vs-gnuplot; ARG1 is the output file, ARG2 the side in
# pixels (500 when left out).
side = ARGC >= 2 ? int(ARG2) : 500
set terminal png size side,side background rgb 'white'
set output ARG1
set parametric
set urange [0:6.28]
set vrange [-1.57:1.57]
set samples 51, 50
set isosamples 50, 51
unset border
unset tics
unset key
set margins 0, 0, 0, 0
set xrange [-3.5:3.5]
set yrange [-3.5:3.5]
set zrange [-3.5:3.5]
set view 70, 30, 1.9, 1
set view equal xyz
splot 3*sin(u)*cos(v), 3*cos(u)*cos(v), 3*sin(v) with lines lc rgb '#c80000'
