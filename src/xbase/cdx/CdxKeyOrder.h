// CdxKeyOrder: the order one tag keeps its character keys in.
//
// Our tags keep the code page's collation and record it in their header (CdxTagHeader);
// a header that records no order means byte order, as other writers mean it.
#pragma once

namespace xbase {

enum class CdxKeyOrder {
  Collation,  // by the code page's collation rank
  Bytes,      // by the bytes, as engines without a collation keep them
};

}  // namespace xbase
