# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on
# (fortify, stack protector, format checks, relro and bind-now), for the optimised builds the
# package is made from. Only the hardening flags are taken, not dpkg's -O2 or -g, so the build
# type keeps its own. The sanitizer and fuzzing builds, and builds for Windows, go without
# (fortify wants optimisation, and the flags are the ELF linker's).
option(RANKDESK_HARDENING "Build with Debian's hardening flags (optimised builds)" ON)
find_program(RANKDESK_DPKG_BUILDFLAGS dpkg-buildflags)
set(optimised Release RelWithDebInfo MinSizeRel)
if(RANKDESK_HARDENING AND RANKDESK_DPKG_BUILDFLAGS AND NOT WIN32 AND NOT RANKDESK_SANITIZE
   AND NOT RANKDESK_FUZZ AND CMAKE_BUILD_TYPE IN_LIST optimised)
  set(hardening_compile)
  set(hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${RANKDESK_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE=|^-fstack-protector|^-fstack-clash-protection$|^-fcf-protection|^-Wformat|^-Werror=format-security$")
        list(APPEND hardening_compile ${flag})
      elseif(flag MATCHES "^-Wl,-z,")
        list(APPEND hardening_link ${flag})
      endif()
    endforeach()
  endforeach()
  # A fortify level of the compiler's own would clash with dpkg's.
  if(hardening_compile MATCHES "-D_FORTIFY_SOURCE=")
    list(PREPEND hardening_compile -U_FORTIFY_SOURCE)
  endif()
  add_compile_options(${hardening_compile})
  add_link_options(${hardening_link})
  message(STATUS "Hardening: ${hardening_compile} ${hardening_link}")
endif()
