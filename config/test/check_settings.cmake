# Configures config/ in a small project of its own (this folder) with chosen credentials and edition
# values. Quotes and backslashes in an edition text must reach the generated header intact; a
# credential that is not of its form, or holds a control character, must stop the configuration with
# a message naming it, and never showing its value.
#
# cmake -DCONFIG_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P check_settings.cmake
set(credential_names
    ZERUN_MOB_APP_KEY ZERUN_MOB_APP_SECRET ZERUN_TAPTAP_CLIENT_ID ZERUN_TAPTAP_CLIENT_TOKEN ZERUN_BUGLY_APP_ID
    ZERUN_SMS_TEMPLATE_ID)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

file(READ ${CONFIG_DIR}/edition.json real_edition)
string(JSON quoted_edition SET "${real_edition}" environment EnvironmentTest [=["tolva \"test\" \\ edition"]=])
file(WRITE ${WORK_DIR}/quoted.json "${quoted_edition}")
string(JSON broken_edition SET "${real_edition}" channel ChannelXiaomi [=["xiao\nmi"]=])
file(WRITE ${WORK_DIR}/control.json "${broken_edition}")
file(WRITE ${WORK_DIR}/good.env "# a comment\nZERUN_BUGLY_APP_ID=a1b2c3d4e5\n")
file(WRITE ${WORK_DIR}/quoted.env "ZERUN_BUGLY_APP_ID=\"secret12\"\n")
file(WRITE ${WORK_DIR}/none.env "")

set(failures "")

# run_case(NAME EDITION FILE EXPECT [MESSAGE text...] [ENV NAME=value...])
#   EXPECT is "compiles" or "refused"; every MESSAGE text must appear in a refusal's output. The
#   environment holds only the credentials given in ENV. No output may contain "secret".
function(run_case name edition credentials_file expect)
  cmake_parse_arguments(ARG "" "" "MESSAGE;ENV" ${ARGN})
  set(env "")
  foreach(credential ${credential_names})
    list(APPEND env --unset=${credential})
  endforeach()
  list(APPEND env ${ARG_ENV})
  set(compile OFF)
  if(expect STREQUAL "compiles")
    set(compile ON)
  endif()
  set(build ${WORK_DIR}/${name})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env} --
            ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${build} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX} -DZERUN_CONFIG_DIR=${CONFIG_DIR} -DZERUN_CHECK_COMPILE=${compile}
            -DZERUN_EDITION_FILE=${WORK_DIR}/${edition} -DZERUN_CREDENTIALS_FILE=${WORK_DIR}/${credentials_file}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(compile AND status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE status OUTPUT_VARIABLE build_output
                    ERROR_VARIABLE build_output)
    string(APPEND output "${build_output}")
  endif()

  set(problem "")
  if(compile AND NOT status EQUAL 0)
    set(problem "expected to configure and compile")
  elseif(NOT compile AND status EQUAL 0)
    set(problem "expected the configuration to be refused")
  endif()
  if(NOT compile)
    # CMake wraps its error messages.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    foreach(text ${ARG_MESSAGE})
      string(FIND "${flat}" "${text}" at)
      if(at EQUAL -1)
        string(APPEND problem " missing from the message: '${text}';")
      endif()
    endforeach()
  endif()
  string(FIND "${output}" "secret" at)
  if(NOT at EQUAL -1)
    string(APPEND problem " the output shows a credential's value;")
  endif()
  if(problem STREQUAL "")
    message(STATUS "ok: ${name}")
  else()
    message(STATUS "FAILED: ${name}: ${problem}\n${output}")
    set(failures "${failures} ${name}" PARENT_SCOPE)
  endif()
endfunction()

# Every refused value holds the word "secret", so that a message showing it is caught.
run_case(well_formed quoted.json good.env compiles
         ENV ZERUN_MOB_APP_KEY=0123456789abc ZERUN_TAPTAP_CLIENT_TOKEN=0123456789abcdefghijABCDEFGHIJ0123456789)
run_case(quote quoted.json none.env refused
         MESSAGE "ZERUN_MOB_APP_KEY (from the environment)" "must be empty or 13 lower-case hexadecimal digits"
         ENV "ZERUN_MOB_APP_KEY=secret\"12345")
run_case(backslash quoted.json none.env refused
         MESSAGE "ZERUN_TAPTAP_CLIENT_TOKEN" "40 letters and digits"
         ENV "ZERUN_TAPTAP_CLIENT_TOKEN=secret\\abcdefghijABCDEFGHIJ0123456789abc")
run_case(control_character quoted.json none.env refused
         MESSAGE "ZERUN_TAPTAP_CLIENT_ID" "holds a control character"
         ENV "ZERUN_TAPTAP_CLIENT_ID=secret\t0123456789a")
run_case(wrong_length quoted.json none.env refused
         MESSAGE "ZERUN_MOB_APP_SECRET" "32 lower-case hexadecimal digits" "has 31 characters"
         ENV ZERUN_MOB_APP_SECRET=0123456789abcdef0123456789abcde)
run_case(upper_case quoted.json none.env refused
         MESSAGE "ZERUN_BUGLY_APP_ID" "10 lower-case hexadecimal digits"
         ENV ZERUN_BUGLY_APP_ID=A1B2C3D4E5)
run_case(letters_in_digits quoted.json none.env refused
         MESSAGE "ZERUN_SMS_TEMPLATE_ID" "8 decimal digits"
         ENV ZERUN_SMS_TEMPLATE_ID=secret12)
run_case(quoted_in_file quoted.json quoted.env refused
         MESSAGE "ZERUN_BUGLY_APP_ID (from ${WORK_DIR}/quoted.env)" "has 10 characters")
run_case(control_in_edition control.json none.env refused
         MESSAGE "control.json: channel.ChannelXiaomi holds a control character")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "settings check failed:${failures}")
endif()
