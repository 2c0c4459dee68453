# Build settings: values a packager sets at configure time (-DNAME=value).
# Empty defaults mean "not configured"; the features that use them say so at run time.
# Each setting is compiled into the target that needs it with
# target_compile_definitions(<target> PRIVATE NAME="${NAME}").
