# bash completion for kelvora-cli: commands, their options, disk paths.
_kelvora_cli() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        --sim | --settings | --xml | --html | --report | --prometheus)
            _filedir
            return
            ;;
        --mode)
            COMPREPLY=($(compgen -W 'verify read butterfly erase' -- "$cur"))
            return
            ;;
        --aam | --apm | --pm | --start | --count | --block | --watch)
            return
            ;;
    esac

    local common='--sim --settings --loop --verbose'
    local command='' i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --sim | --settings) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$common --help" -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'list identify smart defects features selftest temp scan help' -- "$cur"))
        fi
        return
    fi

    local options
    case $command in
        list) options='--json' ;;
        identify) options='--json --xml --html' ;;
        smart) options='--json --xml --html --raw --all --prometheus' ;;
        defects) options='--grown --primary --physical --json --xml --html' ;;
        features) options='--aam --apm --pm --spindown --spinup' ;;
        selftest) options='--short --extended --conveyance --abort' ;;
        temp) options='--watch' ;;
        scan) options='--mode --start --count --block --report --yes-erase-all-data-on' ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options $common" -- "$cur"))
    elif [[ $command != list ]]; then
        # Whole disks only: partitions are not what the commands work on.
        COMPREPLY=($(compgen -W "$(lsblk -dnpo NAME 2>/dev/null)" -- "$cur"))
    fi
} &&
    complete -F _kelvora_cli kelvora-cli
