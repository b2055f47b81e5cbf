// std::unique_ptr and std::make_unique for public headers.
//
// With libstdc++, <memory> also brings shared and atomic pointers, the
// uninitialized-memory algorithms and the parallel ones; a header that
// only owns through unique_ptr takes just its part. Code that needs more
// of <memory> includes <memory> itself.
#pragma once

#if __has_include(<bits/unique_ptr.h>)
#include <bits/unique_ptr.h>
#else
#include <memory>
#endif
