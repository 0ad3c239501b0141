# bash completion for kestrune-render

_kestrune_render() {
  local current previous
  current=${COMP_WORDS[COMP_CWORD]}
  previous=${COMP_WORDS[COMP_CWORD - 1]}
  case $previous in
    -o)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -X '!*.@(png|PNG|ppm|PPM|gif|GIF)' -- "$current"; compgen -d -- "$current")
      return ;;
    --settings-from)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -X '!*.@(png|PNG|ppm|PPM)' -- "$current"; compgen -d -- "$current")
      return ;;
    --sweep)
      mapfile -t COMPREPLY < <(compgen -W 'alfa= beta=' -- "$current")
      compopt -o nospace 2>/dev/null
      return ;;
    --size)
      mapfile -t COMPREPLY < <(compgen -W '500x500' -- "$current")
      return ;;
    --frame-delay)
      mapfile -t COMPREPLY < <(compgen -W '10' -- "$current")
      return ;;
    --trace)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -X '!*.@(csv|CSV)' -- "$current"; compgen -d -- "$current")
      return ;;
    --alfa | --beta | --x1 | --x2 | --y1 | --y2 | --fi1 | --fi2 | --psi1 | --psi2)
      return ;;
  esac
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--alfa --beta --x1 --x2 --y1 --y2 --fi1 --fi2 --psi1
      --psi2 --size --settings-from --sweep --frame-delay -o --trace --help --version' -- "$current")
  fi
}
complete -F _kestrune_render kestrune-render
