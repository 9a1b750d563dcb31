# Sourced by the demo and the benchmark: one nginx of our own serving a folder on 127.0.0.1.
#
#   start_loopback_nginx <state folder> <root> [extra http lines] [port]
#
# takes the port (else a free one), writes the configuration into the state folder, starts nginx in the
# background and waits until it accepts connections. Sets `nginx_port` and `nginx_pid`; the caller
# stops it (stop_loopback_nginx) when it ends.

free_loopback_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_loopback_nginx() {
  local state=$1 root=$2 extra=${3:-}
  nginx_port=${4:-$(free_loopback_port)}
  mkdir -p "$state"
  cat > "$state/nginx.conf" <<CONF
daemon off;
master_process off;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  client_body_temp_path $state/body;
  proxy_temp_path $state/proxy;
  fastcgi_temp_path $state/fastcgi;
  uwsgi_temp_path $state/uwsgi;
  scgi_temp_path $state/scgi;
  $extra
  server { listen 127.0.0.1:$nginx_port; root $root; location / { } }
}
CONF
  local user_option=()
  # As root nginx would hand its files to "nobody", who may not read a build folder.
  [[ $(id -u) -ne 0 ]] || user_option=(-g "user root;")
  nginx -p "$state/" -e "$state/error.log" -c "$state/nginx.conf" "${user_option[@]}" &
  nginx_pid=$!
  local _
  for _ in $(seq 100); do
    (exec 3<> "/dev/tcp/127.0.0.1/$nginx_port") 2> /dev/null && return 0
    # A port that was free a moment ago may be taken meanwhile: nginx says so in its log.
    kill -0 "$nginx_pid" 2> /dev/null || { cat "$state/error.log" >&2; return 1; }
    sleep 0.1
  done
  echo "nginx on 127.0.0.1:$nginx_port does not answer" >&2
  return 1
}

stop_loopback_nginx() {
  [[ -n ${nginx_pid:-} ]] || return 0
  kill "$nginx_pid" 2> /dev/null || true
  wait "$nginx_pid" 2> /dev/null || true
  nginx_pid=
}
