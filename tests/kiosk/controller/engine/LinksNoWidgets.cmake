# The customer engine runs without a window: its library may use nothing that
# Qt's widget, Quick, QML, multimedia, print support, serial port or network
# libraries define. Fails, naming the symbols, when one of the library's
# undefined symbols is defined by one of those libraries.
#
# cmake -DENGINE=<libzarn_engine.a> -DFORBIDDEN=<lib;lib...> -P LinksNoWidgets.cmake

function(symbols_of out)
    execute_process(COMMAND nm ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "nm ${ARGN} failed: ${error}")
    endif()
    string(REGEX MATCHALL "[^ \n]+\n" names "${text}")
    list(TRANSFORM names STRIP)
    # A shared library's symbols carry their version ("@@Qt_6").
    list(TRANSFORM names REPLACE "@.*$" "")
    list(REMOVE_DUPLICATES names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

symbols_of(undefined --undefined-only --format=just-symbols ${ENGINE})
list(LENGTH undefined count)
if(count EQUAL 0)
    message(FATAL_ERROR "${ENGINE} names no undefined symbol: not the library meant")
endif()

set(found "")
foreach(library IN LISTS FORBIDDEN)
    symbols_of(defined -D --defined-only --format=just-symbols ${library})
    foreach(symbol IN LISTS undefined)
        list(FIND defined "${symbol}" at)
        if(NOT at EQUAL -1)
            list(APPEND found "${symbol} (${library})")
        endif()
    endforeach()
endforeach()

if(found)
    list(JOIN found "\n  " listed)
    message(FATAL_ERROR "The engine's library uses what a windowed library defines:\n  ${listed}")
endif()
message(STATUS "${count} undefined symbols of the engine's library, none of a forbidden library")
