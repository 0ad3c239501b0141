# The sphere of bench/sphere.gp turning as kestrune-render --sweep alfa=5:360:5 turns it, written
# as a gnuplot user who knows it would write it: the sphere's 101 curves are computed once, before
# the first frame, into two named data blocks, red curves of constant fi (psi running) and green
# curves of constant psi (fi running), each curve going from its lower limit in steps of a fiftieth
# of the range until it passes the upper one, as Kestrune's run goes; each of the 72 frames (alfa 5
# to 360 in steps of 5) is then one splot of the two blocks, all drawn by one gnuplot process. Two
# blank lines between curves keep gnuplot from joining them into a mesh. Used by
# bench/sweep-vs-gnuplot; bench/sphere-sweep-functions.gp samples the functions again every frame.
#   gnuplot -c bench/sphere-sweep.gp gif FILE.gif [SIDE]   one animated GIF (the gif terminal's
#                                                          animate option, 10/100 s a frame)
#   gnuplot -c bench/sphere-sweep.gp png FOLDER [SIDE]     FOLDER/frame-000.png ... frame-071.png
kind = ARG1
side = ARGC >= 3 ? int(ARG3) : 500
if (kind eq 'gif') {
  set terminal gif animate delay 10 loop 0 size side,side background rgb 'white'
  set output ARG2
} else {
  set terminal png size side,side background rgb 'white'
}

fi1 = 0.0; fi2 = 6.28; psi1 = -1.57; psi2 = 1.57
dfi = (fi2 - fi1) * 0.02
dpsi = (psi2 - psi1) * 0.02
point(fi, psi) = sprintf('%.6f %.6f %.6f', 3*sin(fi)*cos(psi), 3*cos(fi)*cos(psi), 3*sin(psi))
set print $red
fi = fi1
while (fi <= fi2) {
  psi = psi1
  while (psi <= psi2) { print point(fi, psi); psi = psi + dpsi }
  print ""; print ""
  fi = fi + dfi
}
set print $green
psi = psi1
while (psi <= psi2) {
  fi = fi1
  while (fi <= fi2) { print point(fi, psi); fi = fi + dfi }
  print ""; print ""
  psi = psi + dpsi
}
unset print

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
  splot $red with lines lc rgb '#c80000', $green with lines lc rgb '#00c800'
}
unset output
