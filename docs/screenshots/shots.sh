#!/bin/bash
# usage: shots.sh PROBE OUTDIR
P=$1; O=$2; I=$(dirname "$0")/inputs
mkdir -p $O
run() { name=$1; file=$2; cmd=$3; shift 3; d=$(mktemp -d); xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 $P $I/$file --command "$cmd" "$@" --png $d > $d/out.txt 2>&1; grep "message" $d/out.txt | head -3 | sed "s/^/$name: /"; for f in $d/*.png; do [ -f "$f" ] && cp "$f" "$O/${name}_$(basename $f)"; done; rm -rf $d; }
run pca iris4.txt "Multivariate/Ordination/Principal components (PCA)"
run pie150 pie150.txt "Plot/Pie chart"
run xylarge xylarge.txt "Plot/XY graph"
run ternary ternary.txt "Plot/Ternary plot"
run ca ca.txt "Multivariate/Ordination/Correspondence (CA)"
run gridding grid.txt "Geometry/Points with z values (2D+z)/Gridding"
run periodogram series.txt "Timeseries/Spectral analysis/Simple periodogram"
run scatter3d xyz.txt "Plot/3D plots/Scatter/bubble/line"
run normprob normal.txt "Plot/Normal probability plot"
run histogram xylarge.txt "Plot/Histogram" --select A1:A40
