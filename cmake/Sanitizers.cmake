# AddressSanitizer + UndefinedBehaviorSanitizer as an option on an INTERFACE target:
# every target links kelvane_sanitizers, so one switch covers the whole build.
add_library(kelvane_sanitizers INTERFACE)
if(KELVANE_SANITIZE)
  target_compile_options(kelvane_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(kelvane_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer instead (it cannot be combined with AddressSanitizer): scripts/tsan builds the
# imaging library and the components with it and runs their tests.
if(KELVANE_TSAN)
  target_compile_options(kelvane_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kelvane_sanitizers INTERFACE -fsanitize=thread)
endif()

# The common settings of every target of the project.
add_library(kelvane_defaults INTERFACE)
target_link_libraries(kelvane_defaults INTERFACE kelvane_warnings kelvane_sanitizers)
