# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the
# build, C and C++, libraries and programs alike: the module runs inside
# hosts we build, and a host without the runtime could not load it. Any
# undefined behaviour ends the program, so a test cannot pass over one.
if(REDEEM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
