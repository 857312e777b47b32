#!/usr/bin/env bash
# Generates the demo streams into DIR (default build/media) with ffmpeg's test sources, once:
# an episode with video, three audio streams (English AAC, German E-AC-3, Norwegian AAC) and an
# ad clip, as fragmented MP4
# segments with ffmpeg's own manifest (source.mpd). The demo service writes the manifests it
# serves, the subtitles among them, from these. Quick when DIR already holds this recipe's media.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-${QVR_BUILD_DIR:-$top/build}/media}

# Bump when the recipe below changes, so existing media is made anew.
recipe="episode-144s-seg8-3audio ad-10s-seg2 v2"
stamp="$dir/.recipe"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$recipe" ]]; then
    exit 0
fi
command -v ffmpeg >/dev/null || { echo "prepare-media.sh: ffmpeg is missing (scripts/install-deps.sh)" >&2; exit 1; }

work="$dir.tmp.$$"
rm -rf "$work"
mkdir -p "$work/episode" "$work/ad"
trap 'rm -rf "$work"' EXIT

ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
# 8 s segments hold whole frames of every track: 200 video frames at 25 fps, 375 AAC frames and
# 250 E-AC-3 frames at 48 kHz, so the live channel can loop them without drift.
video=(-c:v libx264 -preset veryfast -profile:v main -level 3.0 -pix_fmt yuv420p -b:v 600k
       -g 50 -keyint_min 50 -sc_threshold 0)
dash=(-f dash -use_template 1 -use_timeline 0
      -init_seg_name 'init-$RepresentationID$.mp4' -media_seg_name 'seg-$RepresentationID$-$Number$.m4s')

echo "prepare-media.sh: generating the demo streams into $dir"
"${ff[@]}" \
    -f lavfi -i testsrc2=size=640x360:rate=25:duration=144 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=144 \
    -f lavfi -i sine=frequency=660:sample_rate=48000:duration=144 \
    -f lavfi -i sine=frequency=550:sample_rate=48000:duration=144 \
    -map 0:v -map 1:a -map 2:a -map 3:a "${video[@]}" \
    -c:a:0 aac -b:a:0 96k -ac:a:0 2 -c:a:1 eac3 -b:a:1 96k -ac:a:1 2 -c:a:2 aac -b:a:2 96k -ac:a:2 2 \
    -metadata:s:a:0 language=eng -metadata:s:a:1 language=deu -metadata:s:a:2 language=nor \
    "${dash[@]}" -seg_duration 8 \
    -adaptation_sets "id=0,streams=v id=1,streams=1 id=2,streams=2 id=3,streams=3" \
    "$work/episode/source.mpd"

"${ff[@]}" \
    -f lavfi -i testsrc=size=640x360:rate=25:duration=10 \
    -f lavfi -i sine=frequency=880:sample_rate=48000:duration=10 \
    -map 0:v -map 1:a "${video[@]}" -c:a aac -b:a 96k -ac 2 -metadata:s:a:0 language=eng \
    "${dash[@]}" -seg_duration 2 -adaptation_sets "id=0,streams=v id=1,streams=a" \
    "$work/ad/source.mpd"

echo "$recipe" >"$work/.recipe"
rm -rf "$dir"
mv "$work" "$dir"
trap - EXIT
