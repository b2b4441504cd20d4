# Strict warnings on every target of ours; CI turns them into errors.
add_library(redeem_warnings INTERFACE)
target_compile_options(redeem_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${REDEEM_WERROR}>:-Werror>)

function(redeem_strict target)
  target_link_libraries(${target} PRIVATE redeem_warnings)
endfunction()
