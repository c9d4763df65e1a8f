# Sourced by ./demo and ./test: need_packages WHAT PACKAGE... installs the Debian packages of the
# list that are not installed yet, which WHAT (the step that needs them) names to the user. As root
# it runs apt-get itself; otherwise through sudo, after saying which packages and why; without
# either it prints the command to run and ends the script with status 1. When every package is
# there it does nothing.
need_packages() {
    local what=$1
    shift
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local command=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "To $what these packages are needed: ${missing[*]} (Debian's names); install them." >&2
        exit 1
    elif [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "To $what these Debian packages are needed: ${missing[*]}. As root, run:" >&2
            echo "    apt-get update && apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
        echo "To $what these Debian packages are needed: ${missing[*]}; installing them with sudo." >&2
        command=(sudo "${command[@]}")
    fi
    "${command[@]}" update
    "${command[@]}" install -y "${missing[@]}"
}
