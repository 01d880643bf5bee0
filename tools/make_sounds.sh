#!/usr/bin/env bash
# Regenerates the store and agency programs' voice announcements
# (resources/sounds/WAVE*.wav) with espeak-ng's Korean voice, resampled to
# 16 kHz mono 16-bit without dither (reproducible files) so that the
# compiled-in resources stay small.
# Needs espeak-ng and sox (both in scripts/setup.sh).
set -euo pipefail

out_dir="$(cd "$(dirname "$0")/.." && pwd)/resources/sounds"
mkdir -p "$out_dir"

# number|announcement — what each sound number means to the boards.
announcements=(
  "0|기사님이 배정되어 출발했습니다"
  "1|배달이 완료되었습니다"
  "2|주문이 취소되었습니다"
  "3|상품을 픽업했습니다"
  "4|기사님 도착이 지연되고 있습니다"
  "5|주문이 접수되었습니다"
  "6|배달 대행이 폭주 상태입니다"
  "7|배달 대행이 지연 상태입니다"
  "8|새 주문이 들어왔습니다"
  "25|기사님이 5분 후 도착합니다"
  "30|기사님이 10분 후 도착합니다"
  "35|기사님이 15분 후 도착합니다"
  "40|기사님이 20분 후 도착합니다"
  "45|기사님이 25분 후 도착합니다"
  "50|기사님이 30분 후 도착합니다"
)

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

for entry in "${announcements[@]}"; do
  number="${entry%%|*}"
  text="${entry#*|}"
  espeak-ng -v ko -s 150 -w "$tmp/raw.wav" "$text"
  sox -D "$tmp/raw.wav" -r 16000 -c 1 -b 16 "$out_dir/WAVE${number}.wav"
  echo "WAVE${number}.wav: $text"
done
