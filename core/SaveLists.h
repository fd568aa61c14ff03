#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text forms of the stored arrays and their defensive parsing back.
class SaveLists {
 public:
  static constexpr const char* kZeroRecord = "0,0,0,0,0,0";

  // Integer list: "0,12,0".
  static std::string JoinInts(const std::vector<int>& values);
  // Group list: the entries joined by "/".
  static std::string JoinGroups(const std::vector<std::string>& groups);
  // The same into `out`, reusing its room (the save pass runs ten times a second, and a
  // finished job saves its site's lists).
  static void JoinIntsInto(const std::vector<int>& values, std::string& out);
  // Runs of six: groups of six values joined by ",", the groups by "/".
  static void JoinRunsOfSixInto(const std::vector<int>& values, std::string& out);
  static void JoinGroupsInto(const std::vector<std::string>& groups, std::string& out);

  // What a parse found wrong; empty when the text was sound.
  struct Report {
    int parts = 0;
    int badParts = 0;      // parts that are no decimal integer (their element keeps its value)
    int droppedParts = 0;  // parts past the end of the array
    bool empty = false;
    bool ok() const { return badParts == 0 && droppedParts == 0 && !empty; }
    std::string Describe() const;
  };
  // Splits at "," and writes part i into element i while i is inside `out`.
  static Report ParseInts(std::string_view text, std::vector<int>& out);
  // Splits at "/" and copies part i into entry i while i is inside `out`.
  static Report ParseGroups(std::string_view text, std::vector<std::string>& out);
};
