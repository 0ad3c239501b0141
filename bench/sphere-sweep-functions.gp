# The sphere of bench/sphere.gp turning as kestrune-render --sweep alfa=5:360:5 turns it: 72
# frames, alfa 5 to 360 in steps of 5, all drawn by one gnuplot process, which samples the
# functions again for every frame. bench/sweep-vs-gnuplot -f runs it beside bench/sphere-sweep.gp,
# which computes the curves once.
#   gnuplot -c bench/sphere-sweep-functions.gp gif FILE.gif [SIDE]   one animated GIF (the gif
#                                         terminal's animate option, 10/100 s a frame)
#   gnuplot -c bench/sphere-sweep-functions.gp png FOLDER [SIDE]
#                                         FOLDER/frame-000.png ... frame-071.png
kind = ARG1
side = ARGC >= 3 ? int(ARG3) : 500
if (kind eq 'gif') {
  set terminal gif animate delay 10 loop 0 size side,side background rgb 'white'
  set output ARG2
} else {
  set terminal png size side,side background rgb 'white'
}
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
set view equal xyz
do for [frame = 0:71] {
  if (kind ne 'gif') { set output sprintf('%s/frame-%03d.png', ARG2, frame) }
  set view 70, 5 * (frame + 1), 1.9, 1
  splot 3*sin(u)*cos(v), 3*cos(u)*cos(v), 3*sin(v) with lines lc rgb '#c80000'
}
unset output
