#!/bin/sh
# A CUPS daemon of its own for the printing test: its configuration, spool
# and logs in DIR, listening on 127.0.0.1:PORT, with one cups-pdf queue
# QUEUE whose PDF files go to DIR/out.
#   private-cupsd.sh start DIR PORT QUEUE   0 when the queue accepts jobs,
#                                           3 when the port is taken,
#                                           77 when cupsd cannot be started
#   private-cupsd.sh stop DIR QUEUE         stops the daemon, removes what it made
set -u
PATH=$PATH:/usr/sbin:/sbin
cmd=$1 dir=$2
case "$cmd" in
start)
  port=$3 queue=$4
  for tool in cupsd lpstat lpadmin cupsenable cupsaccept; do
    command -v "$tool" >/dev/null 2>&1 || exit 77
  done
  [ -x /usr/lib/cups/backend/cups-pdf ] || exit 77
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -r "$ppd" ] || exit 77
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
  chmod 755 "$dir" "$dir/etc" "$dir/cache" "$dir/state" "$dir/log"
  chmod 1777 "$dir/spool" "$dir/spool/tmp" "$dir/out"
  cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    AuthType None
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
CONF
  # cups-pdf reads the settings of its instance from /etc/cups.
  cat > "/etc/cups/cups-pdf-$queue.conf" <<CONF || exit 77
Out $dir/out
AnonDirName $dir/out
Label 0
Grp root
CONF
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  i=0
  until lpstat -h "127.0.0.1:$port" -r >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2
      exit 77
    fi
    sleep 0.1
  done
  # Someone else answering on the port: the caller tries another one.
  sleep 0.2
  kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || exit 3
  # The PDF from the program reaches cups-pdf as PostScript; made by
  # pdftocairo, its text can still be read back out of the PDF.
  lpadmin -h "127.0.0.1:$port" -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" \
    -o pdftops-renderer-default=pdftocairo 2>/dev/null || exit 1
  cupsenable -h "127.0.0.1:$port" "$queue" && cupsaccept -h "127.0.0.1:$port" "$queue" || exit 1
  exit 0
  ;;
stop)
  queue=$3
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -f "/etc/cups/cups-pdf-$queue.conf"
  exit 0
  ;;
esac
exit 2
