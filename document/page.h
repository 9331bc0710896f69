#pragma once

namespace strandly::document {

// The document's pages, in the main window's tab order: the DNA as typed or read, and the
// pages derived from its extracted bases.
enum Page : int { DNA, AminoAcid, RestrictionMap, Complement, Reverse, DNAA, DNAN, AAN, PageCount };

}  // namespace strandly::document
