// bdteval built against a real packlib must be a fixed executable: the
// library keeps only 32 bits of its store addresses and crashes now and
// then when the program is loaded position-independent.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

TEST(PackLibLink, ProgramIsNotPositionIndependent) {
  const std::string program = test::read_file(BDTEVAL_BIN);
  ASSERT_GE(program.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr header;
  std::memcpy(&header, program.data(), sizeof header);
  ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
  EXPECT_EQ(header.e_type, ET_EXEC) << "ET_DYN: linked position-independent";
}

}  // namespace
}  // namespace bdt
