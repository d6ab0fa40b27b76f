# bash completion for quillon-cli                                                    -*- shell-script -*-
# The commands and their options are read from the program's own usage text, so they are always the ones of
# the quillon-cli being completed.

_quillon_cli_usage() {
    "${words[0]}" --help 2>/dev/null
}

_quillon_cli() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        --catalogs)
            _filedir -d
            return
            ;;
        --report)
            _filedir
            return
            ;;
        --sort)
            mapfile -t COMPREPLY < <(compgen -W 'name volume path size modified media' -- "$cur")
            return
            ;;
        --name | --label | --in | --artist | --title | --last-months | --last-days | --at-least | --at-most | \
            --between)
            return
            ;;
    esac

    # The command is the first word that is neither an option nor the folder after --catalogs.
    local i command=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --catalogs) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--catalogs --help --version' -- "$cur")
        else
            local commands
            commands=$(_quillon_cli_usage | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi

    if [[ $cur == -* ]]; then
        # The options on the command's lines of the usage text.
        local options
        options=$(_quillon_cli_usage | awk -v c="$command" '/^  [a-z]/ { mine = ($1 == c) } mine' |
            grep -o -- '--[a-z-]*' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    case $command in
        catalog) _filedir -d ;;
        media) _filedir ;;
    esac
} &&
    complete -F _quillon_cli quillon-cli
