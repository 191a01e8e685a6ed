#!/usr/bin/env bash
# check-includes on small source trees made for each case: a tree whose
# includes all go down passes, and each way of including upwards (a form
# including the core of a subsystem above its own among them, whichever the
# file), or of adding a folder the order does not place, fails naming the
# file and line.
#   check_includes_test.sh <check-includes script>
set -euo pipefail
check="${1:?check-includes script}"
work="$(mktemp -d)"
trap 'command rm -rf "$work"' EXIT
failures=0

# A tree with one source a folder, each including only what lies below it.
make_tree() {
  local t="$1"
  command rm -rf "$t"
  local d
  for d in platform platform/report platform/forms shell shell/forms devices devices/forms promotions sale payment \
           payment/forms screen screen/forms stock stock/forms closing closing/forms app; do
    mkdir -p "$t/$d"
  done
  mkdir -p "$t/platform/data"
  printf '#pragma once\n' >"$t/platform/data/Field.h"
  printf '#include "platform/data/Field.h"\n' >"$t/platform/report/Report.h"
  printf '#include "platform/report/Report.h"\n' >"$t/platform/forms/TouchDialog.h"
  printf '#include "platform/data/Field.h"\n' >"$t/shell/Routines.h"
  printf '#include "shell/Routines.h"\n#include "platform/forms/TouchDialog.h"\n' >"$t/shell/forms/Lookup.h"
  printf '#include "shell/Routines.h"\n' >"$t/sale/Sale.h"
  printf '#include "sale/Sale.h"\n' >"$t/payment/Pay.h"
  printf '#include "payment/Pay.h"\n' >"$t/screen/Screen.h"
  printf '#include "payment/Pay.h"\n#include "shell/forms/Lookup.h"\n' >"$t/payment/forms/PayForm.h"
  printf '#include "shell/Routines.h"\n' >"$t/stock/Stock.h"
  printf '#include "stock/Stock.h"\n#include "payment/Pay.h"\n' >"$t/closing/Close.h"
  printf '#include "stock/Stock.h"\n#include "payment/forms/PayForm.h"\n' >"$t/stock/forms/StockForm.h"
  printf '#include "closing/Close.h"\n#include "stock/forms/StockForm.h"\n' >"$t/closing/forms/CloseForm.h"
  printf '#include "screen/Screen.h"\n#include "closing/forms/CloseForm.h"\n' >"$t/screen/forms/ScreenForm.h"
  printf '#include "screen/forms/ScreenForm.h"\n#include "demohome/DemoHome.h"\n#include <QString>\n' \
    >"$t/app/main.cpp"
}

# name | file to add a line to (or a folder to make) | the line | expected output ("" for a pass)
cases=(
  "every include goes down||| "
  "a folder outside src is not checked|shell/Routines.h|#include \"demohome/DemoHome.h\"| "
  "a shell form opens the sales screen|shell/forms/Lookup.h|#include \"screen/forms/ScreenForm.h\"|src/shell/forms/Lookup.h:3: shell/forms includes screen/forms/ScreenForm.h, but screen/forms sits above shell/forms"
  "a payment form reaches a screen form|payment/forms/PayForm.h|  #  include \"screen/forms/ScreenForm.h\"|src/payment/forms/PayForm.h:3: payment/forms includes screen/forms/ScreenForm.h, but screen/forms sits above payment/forms"
  "the logic includes a form|sale/Sale.h|#include \"platform/forms/TouchDialog.h\"|src/sale/Sale.h:2: sale includes platform/forms/TouchDialog.h, but platform/forms sits above sale"
  "the payment logic reaches the screen's|payment/Pay.h|#include \"screen/Screen.h\"|src/payment/Pay.h:2: payment includes screen/Screen.h, but screen sits above payment"
  "the reports reach the shell|platform/report/Report.h|#include \"shell/Routines.h\"|src/platform/report/Report.h:2: platform/report includes shell/Routines.h, but shell sits above platform/report"
  "a platform subfolder reaches the reports|platform/data/Field.h|#include \"platform/report/Report.h\"|src/platform/data/Field.h:2: platform includes platform/report/Report.h, but platform/report sits above platform"
  "the stock reaches the closing|stock/Stock.h|#include \"closing/Close.h\"|src/stock/Stock.h:2: stock includes closing/Close.h, but closing sits above stock"
  "a stock form opens a closing form|stock/forms/StockForm.h|#include \"closing/forms/CloseForm.h\"|src/stock/forms/StockForm.h:3: stock/forms includes closing/forms/CloseForm.h, but closing/forms sits above stock/forms"
  "a stock form reaches the closing logic|stock/forms/StockForm.h|#include \"closing/Close.h\"|src/stock/forms/StockForm.h:3: stock/forms includes closing/Close.h, but closing sits above the core of stock"
  "a payment form reaches the screen's logic|payment/forms/PayForm.h|#include \"screen/Screen.h\"|src/payment/forms/PayForm.h:3: payment/forms includes screen/Screen.h, but screen sits above the core of payment"
  "a shell form reaches the sale's logic|shell/forms/Lookup.h|#include \"sale/Sale.h\"|src/shell/forms/Lookup.h:3: shell/forms includes sale/Sale.h, but sale sits above the core of shell"
  "the main menu reaches the devices' logic|shell/forms/frm_MainMenu.cpp|#include \"devices/CashDrawer.h\"|src/shell/forms/frm_MainMenu.cpp:1: shell/forms includes devices/CashDrawer.h, but devices sits above the core of shell"
  "a shell form reaches the devices' logic|shell/forms/Lookup.h|#include \"devices/CashDrawer.h\"|src/shell/forms/Lookup.h:3: shell/forms includes devices/CashDrawer.h, but devices sits above the core of shell"
  "a devices form reaches the sale's logic|devices/forms/MediaScreen.cpp|#include \"sale/Sale.h\"|src/devices/forms/MediaScreen.cpp:1: devices/forms includes sale/Sale.h, but sale sits above the core of devices"
  "a new subsystem folder|kitchen/||src/kitchen: a folder with no place in the include order (tools/structure/check-includes)"
  "a new forms folder|sale/forms/||src/sale/forms: a folder with no place in the include order (tools/structure/check-includes)"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name target line expected <<<"$c"
  expected="${expected# }"
  tree="$work/tree/src"
  make_tree "$tree"
  if [[ "$target" == */ ]]; then
    mkdir -p "$tree/$target"
  elif [ -n "$target" ]; then
    printf '%s\n' "$line" >>"$tree/$target"
  fi
  status=0
  "$check" "$tree" >"$work/out" 2>&1 || status=$?
  out="$(cat "$work/out")"
  if [ -z "$expected" ]; then
    if [ "$status" -ne 0 ] || [ -n "$out" ]; then
      echo "FAIL [$name]: expected a pass, got status $status:"; echo "$out"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
    echo "FAIL [$name]: expected status 1 and"; echo "  $expected"; echo "got status $status and"; echo "  $out"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all ${#cases[@]} cases passed"
