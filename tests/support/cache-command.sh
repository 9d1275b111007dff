# Sourced by the set-up scripts that fetch something once into a cache folder
# so that no test fetches anything while it runs. The caller defines CACHE,
# cached (print the cached file; fail when there is none) and fetch (get it,
# using "${SUDO[@]}" where root is needed), then calls: cache_command LABEL "$@".
#   download   fetch unless it is cached, and print where it is
#   path       print where it is; exit 1 when it is not there
SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)

cache_command() {
    local label=$1 f
    case ${2:-} in
    download)
        if ! f=$(cached); then
            fetch || return 1
            f=$(cached) || { echo "$label: nothing arrived in $CACHE" >&2; return 1; }
        fi
        echo "$label: $f"
        ;;
    path) cached ;;
    *)
        echo "usage: $0 download|path" >&2
        exit 2
        ;;
    esac
}
