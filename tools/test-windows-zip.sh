#!/usr/bin/env bash
# The Windows zip tried as a user would, under Wine with an X server and a
# window manager: unpacked into a folder with blanks in its name, the
# program started from there registers ".fxt" files for the user; the
# shell's open of a file (wine start) starts it with that file through the
# registered command; Save by the keyboard writes the file; the About
# window hands its link to the shell. Then the same program from a folder
# whose path is longer than MAX_PATH (260 characters): it registers that
# path in full and opens and saves a file there, and its fxt rewrites one.
# Leaves a screenshot of the main window with the file open beside the zip.
#
# Usage: tools/test-windows-zip.sh ZIP
set -euo pipefail

# One function, read whole before it runs: bash reads a script as it goes.
main() {
    GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    source "$GLOSSMERE_ROOT/tools/deps.sh"
    zip=$1
    wine=$(glossmere_find_wine)
    wineserver=$(glossmere_find_wineserver "$wine")

    work=$(mktemp -d "${TMPDIR:-/tmp}/glossmere-zip-XXXXXX")
    export WINEPREFIX=$work/prefix
    export LC_ALL=en_US.UTF-8
    unset WINEPATH
    display=:$((90 + RANDOM % 100))
    xvfb_pid=
    cleanup() {
        "$wineserver" -k 2>/dev/null || true
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
        rm -rf "$work"
    }
    trap cleanup EXIT
    failed=0
    fail() {
        echo "test-windows-zip: FAIL: $*" >&2
        failed=1
    }
    # Waits up to $1 seconds for the command after it to succeed.
    wait_for() {
        local seconds=$1
        shift
        for ((i = 0; i < seconds * 4; ++i)); do
            "$@" >/dev/null 2>&1 && return 0
            sleep 0.25
        done
        return 1
    }

    folder="$work/Glossmere Portable"
    mkdir -p "$folder"
    unzip -q "$zip" -d "$folder"
    program=$(find "$folder" -name glossmere.exe | head -n 1)
    program_dir=$(dirname "$program")
    windows_program=$(glossmere_wine_path "$program")

    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    wait_for 10 xdpyinfo || { echo "test-windows-zip: Xvfb did not start" >&2; exit 1; }
    openbox >/dev/null 2>&1 &
    glossmere_make_wine_prefix "$wine" "$wineserver" "$WINEPREFIX"
    # Wine's shell hands mailto links to the desktop's mail program: this one
    # writes down what it was given.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/mailer.log"\n' "$work" >"$work/bin/mailer"
    chmod +x "$work/bin/mailer"
    for programs in Mailers Browsers; do
        "$wine" reg add 'HKCU\Software\Wine\WineBrowser' /v "$programs" /t REG_SZ \
            /d "$work/bin/mailer" /f >/dev/null 2>&1
    done

    main_window() { xdotool search --onlyvisible --name '^Glossmere$' | head -n 1; }

    echo "test-windows-zip: starting $windows_program"
    (cd "$program_dir" && "$wine" "$program" >"$work/first.log" 2>&1) &
    wait_for 60 main_window || fail "the main window did not show"
    query() {
        "$wine" reg query "HKCU\\Software\\Classes\\$1" /ve 2>/dev/null | tr -d '\r' |
            sed -n 's/^ *(Default) *REG_SZ *//p'
    }
    expect_value() {
        local actual
        actual=$(query "$1")
        [ "$actual" = "$2" ] || fail "HKCU\\Software\\Classes\\$1 is \"$actual\", expected \"$2\""
    }
    wait_for 20 test -n "$(query '.fxt')" || true
    expect_value '.fxt' 'Fake GXT File'
    expect_value 'Fake GXT File' 'Glossmere'
    expect_value 'Fake GXT File\DefaultIcon' "$windows_program,1"
    expect_value 'Fake GXT File\Shell\Open\Command' "\"$windows_program\" \"%1\""
    window=$(main_window)
    if [ -n "$window" ]; then
        sleep 1
        xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' ||
            fail "the program did not end on Alt+F4"
    fi

    # What Save writes for the documents below.
    content='KEY1 first text\nKEY2 Second\n'
    expected=$(printf '# Created with Glossmere 0.1 by Tavrenik\r\n#  Quorvath rocks for creating Sanny Builder and CLEO\r\n\r\nKEY1 first text\r\nKEY2 Second\r\n' | od -An -tx1)
    saved() { [ "$(od -An -tx1 <"$1")" = "$expected" ]; }
    # Save by the keyboard: File, Save FXT, by their access keys.
    save() {
        xdotool windowactivate --sync "$1" key --clearmodifiers alt+f
        sleep 0.5
        xdotool key --clearmodifiers s
    }

    # The shell opens a document by the registered command.
    documents="$work/My Mods"
    mkdir -p "$documents"
    # A name outside the ANSI code page (1252 here): the program reads its
    # command line in UTF-16.
    document="$documents/my mod мод.fxt"
    printf "$content" >"$document"
    echo "test-windows-zip: wine start /unix \"$document\""
    "$wine" start /unix "$document" >"$work/start.log" 2>&1 &
    if wait_for 60 main_window; then
        window=$(main_window)
        sleep 1
        import -window "$window" -frame "$(dirname "$zip")/windows-main-window.png"
        save "$window"
        wait_for 20 saved "$document" ||
            fail "Save did not write the file opened by the shell: $(od -c <"$document" | head -5)"

        # Help, About; then a click on the link.
        xdotool windowactivate --sync "$window" key --clearmodifiers alt+h
        sleep 0.5
        xdotool key --clearmodifiers a
        about_window() { xdotool search --onlyvisible --name '^About' | head -n 1; }
        if wait_for 20 about_window; then
            about=$(about_window)
            sleep 1
            # The link is the blue text of the window.
            import -window "$about" "$work/about.png"
            link=$(convert "$work/about.png" txt:- |
                awk -F'[ ,:()]+' '!found && NR > 1 && $3 < 100 && $4 < 100 && $5 > 160 { print $1, $2; found = 1 }')
            [ -n "$link" ] || fail "no link in the About window"
            # shellcheck disable=SC2086
            xdotool mousemove --window "$about" ${link:-0 0} click 1
            wait_for 30 grep -q 'mailto:\(//\)\?glossmere@example.org' "$work/mailer.log" ||
                fail "the About window's link did not reach the shell's mailer: $(cat "$work/mailer.log" 2>/dev/null)"
            # Closed by its button, the default one: Escape is no way out.
            xdotool windowactivate --sync "$about" key --clearmodifiers Return
            wait_for 20 sh -c '! xdotool search --onlyvisible --name "^About" | grep -q .' ||
                fail "the About window did not close by its button"
        else
            fail "the About window did not show"
        fi
        xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' ||
            fail "the program started by the shell did not end on Alt+F4"
    else
        fail "wine start did not open the file in Glossmere: $(cat "$work/start.log")"
    fi

    # Both programs ask for long paths where the machine allows them.
    for exe in glossmere.exe fxt.exe; do
        grep -aq '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
            "$program_dir/$exe" || fail "the manifest of $exe does not declare long paths"
    done

    # The program in a folder whose path is longer than MAX_PATH, with a
    # document there: started with it, it registers its full path, and
    # Save writes the document.
    deep="$work/deep"
    for part in 1 2 3 4; do
        deep+="/a folder whose name is long enough for four of them to pass MAX_PATH $part"
    done
    mkdir -p "$deep"
    cp -r "$program_dir/." "$deep/"
    windows_deep_program=$(glossmere_wine_path "$deep/glossmere.exe")
    long_document="$deep/long mod.fxt"
    printf "$content" >"$long_document"
    echo "test-windows-zip: starting the program from a folder of ${#windows_deep_program} characters"
    "$wine" "$deep/glossmere.exe" "$(glossmere_wine_path "$long_document")" >"$work/deep.log" 2>&1 &
    if wait_for 60 main_window; then
        window=$(main_window)
        wait_for 20 test "$(query 'Fake GXT File\DefaultIcon')" = "$windows_deep_program,1" || true
        expect_value 'Fake GXT File\DefaultIcon' "$windows_deep_program,1"
        expect_value 'Fake GXT File\Shell\Open\Command' "\"$windows_deep_program\" \"%1\""
        sleep 1
        save "$window"
        wait_for 20 saved "$long_document" ||
            fail "Save did not write the file of a long path: $(od -c <"$long_document" | head -5)"
        xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' ||
            fail "the program from the long folder did not end on Alt+F4"
    else
        fail "the program did not start from a folder longer than MAX_PATH: $(cat "$work/deep.log")"
    fi
    formatted="$deep/to format.fxt"
    printf "$content" >"$formatted"
    "$wine" "$deep/fxt.exe" fmt "$(glossmere_wine_path "$formatted")" >"$work/fmt.log" 2>&1 ||
        fail "fxt fmt failed on a file of a long path: $(cat "$work/fmt.log")"
    saved "$formatted" || fail "fxt fmt did not rewrite the file of a long path: $(od -c <"$formatted" | head -5)"

    # The session ends (wineboot -e) with unsaved changes: the program asks
    # the change prompt, the system's box with Yes, No and Cancel. Cancel
    # (Escape) keeps the session and the program with its changes; No lets
    # the session end without saving; Yes saves first.
    session_document="$documents/session.fxt"
    printf "$content" >"$session_document"
    untouched() { [ "$(od -An -tx1 <"$session_document")" = "$(printf "$content" | od -An -tx1)" ]; }
    changed=$(printf '# Created with Glossmere 0.1 by Tavrenik\r\n#  Quorvath rocks for creating Sanny Builder and CLEO\r\n\r\nKEY1 x\r\nKEY2 Second\r\n' | od -An -tx1)
    # Starts the program with the document, types over the first text, ends
    # the session and answers the question with the key $1. Sets
    # session_status to wineboot's exit status.
    end_session() {
        "$wine" "$program" "$(glossmere_wine_path "$session_document")" >"$work/session.log" 2>&1 &
        wait_for 60 main_window || {
            fail "the program did not start for the session's end: $(cat "$work/session.log")"
            return 1
        }
        local window question
        window=$(main_window)
        sleep 1
        xdotool windowactivate --sync "$window" key --clearmodifiers x
        sleep 0.5
        "$wine" wineboot -e >"$work/wineboot.log" 2>&1 &
        local wineboot=$!
        the_question() { xdotool search --onlyvisible --name '^Glossmere$' | grep -vx "$window" | head -n 1; }
        if ! wait_for 20 the_question; then
            fail "the end of the session did not ask about the unsaved changes"
            wait "$wineboot" || true
            return 1
        fi
        question=$(the_question)
        import -window "$question" -frame "$work/session-question.png" 2>/dev/null || true
        xdotool windowactivate --sync "$question" key --clearmodifiers "$1"
        session_status=0
        wait "$wineboot" || session_status=$?
    }
    program_running() { xdotool search --onlyvisible --name '^Glossmere$' | grep -q .; }
    if end_session Escape; then
        [ "$session_status" -ne 0 ] || fail "Cancel at the end of the session let the session end"
        sleep 2
        program_running || fail "Cancel at the end of the session ended the program"
        untouched || fail "Cancel at the end of the session wrote the file"
        "$wineserver" -k 2>/dev/null || true
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' || true
    fi
    if end_session n; then
        [ "$session_status" -eq 0 ] || fail "No at the end of the session kept the session ($session_status)"
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' ||
            fail "No at the end of the session did not let the program end"
        untouched || fail "No at the end of the session wrote the file"
    fi
    if end_session y; then
        [ "$session_status" -eq 0 ] || fail "Yes at the end of the session kept the session ($session_status)"
        wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Glossmere$" | grep -q .' ||
            fail "Yes at the end of the session did not let the program end"
        [ "$(od -An -tx1 <"$session_document")" = "$changed" ] ||
            fail "Yes at the end of the session did not save: $(od -c <"$session_document" | head -5)"
    fi

    [ $failed -eq 0 ] || exit 1
    echo "test-windows-zip: the zip's program registers itself, opens and saves the shell's file and hands the link on; from a folder past MAX_PATH it registers its full path, and it and fxt save a file there; the session's end asks about unsaved changes, and Cancel keeps the session"
}

main "$@"
exit
