# Fails unless MANIFEST is well-formed XML (Windows XP refuses to start a
# program whose manifest is not), declares the DPI awareness and names the
# processor PROCESSOR, and PROGRAM carries it byte for byte (a resource's
# data is stored as it is).
cmake_minimum_required(VERSION 3.25)

find_program(XMLLINT xmllint)
if(NOT XMLLINT)
  message(FATAL_ERROR "xmllint not found (Debian's libxml2-utils)")
endif()

execute_process(COMMAND ${XMLLINT} --noout ${MANIFEST} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${MANIFEST} is not well-formed XML:\n${errors}")
endif()

# element|attribute or empty|expected value
set(expectations
  "dpiAware||true/pm"
  "dpiAwareness||PerMonitorV2, PerMonitor"
  "assemblyIdentity|processorArchitecture|${PROCESSOR}"
  "assemblyIdentity|type|win32")
set(failed FALSE)
foreach(expectation IN LISTS expectations)
  string(REPLACE "|" ";" parts "${expectation}")
  list(GET parts 0 element)
  list(GET parts 1 attribute)
  list(GET parts 2 expected)
  set(path "//*[local-name()='${element}']")
  if(NOT attribute STREQUAL "")
    string(APPEND path "/@${attribute}")
  endif()
  execute_process(COMMAND ${XMLLINT} --xpath "string(${path})" ${MANIFEST} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT value STREQUAL expected)
    message(SEND_ERROR "${element} ${attribute}: '${value}', expected '${expected}'")
    set(failed TRUE)
  endif()
endforeach()

file(READ ${MANIFEST} manifest_bytes HEX)
file(READ ${PROGRAM} program_bytes HEX)
string(FIND "${program_bytes}" "${manifest_bytes}" at)
if(at EQUAL -1)
  message(SEND_ERROR "${PROGRAM} does not carry ${MANIFEST}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "manifest check failed")
endif()
