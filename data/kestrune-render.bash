# bash completion for kestrune-render
#
# Works in a plain bash as well as with the bash-completion package: names are filtered by their
# endings here rather than with compgen -X patterns, which need bash's extended patterns on.

# Adds to COMPREPLY the folders and the files whose names end in one of the given endings, in any
# case, that start with the word being completed.
_kestrune_render_files() {
  local name ending
  compopt -o filenames 2>/dev/null
  while IFS= read -r name; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    for ending; do
      if [[ ${name,,} == *."$ending" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done < <(compgen -f -- "$1")
}

_kestrune_render() {
  local current previous word sweep=""
  current=${COMP_WORDS[COMP_CWORD]}
  previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # An animated GIF is written only by a sweep.
  for word in "${COMP_WORDS[@]}"; do
    [[ $word == --sweep ]] && sweep=gif
  done
  case $previous in
    -o)
      _kestrune_render_files "$current" png ppm $sweep
      return ;;
    --settings-from)
      _kestrune_render_files "$current" png ppm
      return ;;
    --trace)
      _kestrune_render_files "$current" csv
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
    --alfa | --beta | --x1 | --x2 | --y1 | --y2 | --fi1 | --fi2 | --psi1 | --psi2)
      return ;;
  esac
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--alfa --beta --x1 --x2 --y1 --y2 --fi1 --fi2 --psi1
      --psi2 --size --settings-from --sweep --frame-delay -o --trace --help --version' -- "$current")
  fi
}
complete -F _kestrune_render kestrune-render
