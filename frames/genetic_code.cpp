#include "frames/genetic_code.h"

#include <memory>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "frames/genetic_code_table.h"

namespace strandly::frames {
namespace {

// Position of a base in the list's codon order T C A G.
constexpr int kOrder[4] = {2, 1, 3, 0};  // A C G T -> index in "TCAG"

// A C G T bits reversed: the complement of a base set.
unsigned complementSet(unsigned set) {
  return (set & 1) << 3 | (set & 2) << 1 | (set & 4) >> 1 | (set & 8) >> 3;
}

struct CodeList {
  std::vector<std::unique_ptr<GeneticCode>> codes;
  std::string ids;
  CodeList() {
    for (const auto& e : generated::kGeneticCodes) {
      codes.push_back(std::make_unique<GeneticCode>(e.id, e.name, e.residues, e.starts));
      if (!ids.empty())
        ids += ", ";
      ids += std::to_string(e.id);
    }
  }
};

const CodeList& codeList() {
  static const CodeList list;
  return list;
}

}  // namespace

GeneticCode::GeneticCode(int id, std::string_view name, const char* residues, const char* starts)
    : m_id(id), m_name(name) {
  m_forward.fill('X');
  m_reverse.fill('X');
  for (unsigned s1 = 1; s1 < 16; ++s1) {
    for (unsigned s2 = 1; s2 < 16; ++s2) {
      for (unsigned s3 = 1; s3 < 16; ++s3) {
        // Every codon the three sets stand for must agree on the residue; starts likewise.
        char agreed = 0;
        bool allStart = true;
        for (int b1 = 0; b1 < 4; ++b1) {
          if (!(s1 >> b1 & 1))
            continue;
          for (int b2 = 0; b2 < 4; ++b2) {
            if (!(s2 >> b2 & 1))
              continue;
            for (int b3 = 0; b3 < 4; ++b3) {
              if (!(s3 >> b3 & 1))
                continue;
              const int k = kOrder[b1] * 16 + kOrder[b2] * 4 + kOrder[b3];
              const char aa = residues[k];
              agreed = agreed == 0 || agreed == aa ? aa : 'X';
              allStart = allStart && starts[k] == 'M';
            }
          }
        }
        const unsigned fwd = s1 << 8 | s2 << 4 | s3;
        std::uint8_t f = 0;
        if (agreed == '*')
          f |= kStop;
        if (allStart)
          f |= kStart;
        if (s1 == 1 && s2 == 8 && s3 == 4)
          f |= kAtg;
        m_forward[fwd] = agreed;
        m_forwardFlags[fwd] = f;
        // The same codon met on the other strand: its letters on this strand are the
        // complements in reverse order.
        const unsigned rev = complementSet(s3) << 8 | complementSet(s2) << 4 | complementSet(s1);
        m_reverse[rev] = agreed;
        m_reverseFlags[rev] = f;
      }
    }
  }
}

int GeneticCodeCount() {
  return static_cast<int>(codeList().codes.size());
}

const GeneticCode& GeneticCodeAt(int index) {
  return *codeList().codes.at(static_cast<std::size_t>(index));
}

const GeneticCode* FindGeneticCode(int id) {
  for (const auto& code : codeList().codes) {
    if (code->id() == id)
      return code.get();
  }
  return nullptr;
}

std::string_view GeneticCodeIdList() {
  return codeList().ids;
}

}  // namespace strandly::frames
