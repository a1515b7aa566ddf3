# The linker: lld where it is installed (scripts/setup installs it). It links our test programs
# several times faster than the toolchain's default ld, which counts with some forty of them in
# each build; KELVANE_LLD=OFF keeps the default.
find_program(KELVANE_LLD_PROGRAM ld.lld DOC "LLVM's linker (Debian: lld)")
if(KELVANE_LLD_PROGRAM)
  set(lldDefault ON)
else()
  set(lldDefault OFF)
endif()
option(KELVANE_LLD "Link with lld" ${lldDefault})
if(KELVANE_LLD)
  target_link_options(kelvane_defaults INTERFACE -fuse-ld=lld)
endif()
