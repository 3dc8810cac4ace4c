#!/usr/bin/env bash
# The viewer's own code allocates nothing at run time: none of its libraries refers to
# operator new, malloc or their kin. Usage: no_allocation.sh LIB...
set -u
found=0
for lib in "$@"; do
    hits=$(nm -u -C "$lib" | grep -E '\b(operator new|operator delete|malloc|calloc|realloc|free|strdup|posix_memalign|aligned_alloc)\b')
    if [ -n "$hits" ]; then
        echo "$(basename "$lib") allocates:"
        echo "$hits"
        found=1
    fi
done
[ $found -eq 0 ] && echo "no allocation in $# libraries"
exit $found
