// Makes the manual page and the --help text of a program from one Markdown
// text, and checks that a document (doc/kestrane-convert.md) holds that text
// as it stands.
//
//   kestrane_docgen man IN.md OUT.1 NAME SECTION DATE SOURCE
//       the manual page (roff, man macros)
//   kestrane_docgen help IN.md OUT.h SECTION...
//       a C++ header defining kHelpText: the sections named, as plain text;
//       and kCommandHelp: each command of the synopsis with its own lines of
//       it, its options and the exit status
//   kestrane_docgen holds DOC.md "## HEADING" IN.md
//       exit status 0 when DOC.md has HEADING once and its part under it (to
//       the next "## ") is IN.md, byte for byte
//
// The Markdown is the small part of it the texts use: "###" and "####"
// headings, paragraphs, "- " items, fenced code blocks, tables of two columns,
// `code` and **bold** inline.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The blocks of the text.
struct TBlock {
  enum TKind { Heading, SubHeading, Paragraph, Item, Code, Table } Kind;
  std::string Text;                            // headings, paragraphs, items (lines joined)
  std::vector<std::string> Lines;              // code
  std::vector<std::vector<std::string>> Rows;  // table, without its header and rule rows
};

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  for (std::size_t i = 1; i < row.size(); ++i) {
    const char c = row[i];
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      const std::size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      cell.clear();
    } else {
      cell += c;
    }
  }
  return cells;
}

std::vector<TBlock> Parse(const std::string& text) {
  std::vector<TBlock> blocks;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    if (line.empty()) {
      ++i;
    } else if (line.rfind("#### ", 0) == 0) {
      blocks.push_back({TBlock::SubHeading, line.substr(5), {}, {}});
      ++i;
    } else if (line.rfind("### ", 0) == 0) {
      blocks.push_back({TBlock::Heading, line.substr(4), {}, {}});
      ++i;
    } else if (line.rfind("```", 0) == 0) {
      TBlock block{TBlock::Code, "", {}, {}};
      for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) block.Lines.push_back(lines[i]);
      ++i;
      blocks.push_back(block);
    } else if (line[0] == '|') {
      TBlock block{TBlock::Table, "", {}, {}};
      for (std::size_t row = 0; i < lines.size() && !lines[i].empty() && lines[i][0] == '|'; ++i, ++row)
        if (row >= 2) block.Rows.push_back(Cells(lines[i]));
      blocks.push_back(block);
    } else {
      const bool item = line.rfind("- ", 0) == 0;
      TBlock block{item ? TBlock::Item : TBlock::Paragraph, item ? line.substr(2) : line, {}, {}};
      for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] != '|' && lines[i].rfind("- ", 0) != 0 &&
                lines[i].rfind("```", 0) != 0 && lines[i][0] != '#';
           ++i) {
        const std::size_t start = lines[i].find_first_not_of(' ');
        block.Text += ' ';
        block.Text.append(lines[i], start);
      }
      blocks.push_back(block);
    }
  }
  return blocks;
}

// --- the manual page ---

// Text for roff: backslashes escaped, "-" a minus sign (options are typed so),
// `code` and **bold** in bold.
std::string Roff(const std::string& text) {
  std::string out;
  bool bold = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '`' || (c == '*' && i + 1 < text.size() && text[i + 1] == '*')) {
      if (c == '*') ++i;
      out += bold ? "\\fR" : "\\fB";
      bold = !bold;
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '\'') {
      out += "\\(aq";  // a straight quote, as typed
    } else {
      out += c;
    }
  }
  return out;
}

// Text for roff as it stands: no inline marks.
std::string RoffLiteral(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? "\\e" : c == '-' ? "\\-" : c == '\'' ? "\\(aq" : std::string(1, c);
  return out;
}

// A line that roff would take as a request if it began with "." or "'".
std::string RoffLine(const std::string& line) {
  return !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" + line : line;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Characters beyond ASCII as groff's \[uXXXX], so that any troff reads them.
std::string AsciiRoff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += text[i++];
      continue;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned code = c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
    char name[16];
    std::snprintf(name, sizeof name, "\\[u%04X]", code);
    out += name;
    i += length;
  }
  return out;
}

std::string ManPage(const std::vector<TBlock>& blocks, const std::string& name, const std::string& section,
                    const std::string& date, const std::string& source) {
  std::string out = ".\\\" Made by kestrane_docgen from its Markdown source; edit that instead.\n";
  out += ".TH " + Upper(name) + " " + section + " \"" + date + "\" \"" + source + "\" \"User Commands\"\n";
  std::string heading;
  for (const TBlock& block : blocks) {
    switch (block.Kind) {
      case TBlock::Heading:
        heading = block.Text;
        out += ".SH " + Upper(block.Text) + "\n";
        break;
      case TBlock::SubHeading:
        out += ".SS " + Roff(block.Text) + "\n";
        break;
      case TBlock::Paragraph: {
        std::string text = block.Text;
        if (heading == "Name") {  // "name \- what it is", as whatis and apropos read it
          text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
          const std::size_t dash = text.find(" \xE2\x80\x94 ");
          if (dash != std::string::npos) text.replace(dash, 5, " - ");
        }
        out += ".PP\n" + RoffLine(Roff(text)) + "\n";
        break;
      }
      case TBlock::Item:
        out += ".IP \\(bu 2\n" + RoffLine(Roff(block.Text)) + "\n";
        break;
      case TBlock::Code:
        out += ".PP\n.RS 4\n.nf\n";
        for (const std::string& line : block.Lines) out += RoffLine(RoffLiteral(line)) + "\n";
        out += ".fi\n.RE\n";
        break;
      case TBlock::Table:
        for (const auto& row : block.Rows) {
          out += ".TP\n" + RoffLine(Roff(row.empty() ? "" : row[0])) + "\n";
          std::string rest;
          for (std::size_t k = 1; k < row.size(); ++k) rest += (k > 1 ? "; " : "") + row[k];
          out += RoffLine(Roff(rest)) + "\n";
        }
        break;
    }
  }
  return out;
}

// --- the help text ---

std::string Plain(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`') continue;
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Display columns of UTF-8 text: one for each character.
std::size_t Columns(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Words of `text` in lines of at most `width` columns, the first after `first`
// (padded to `indent` columns) and the others after `indent` blanks.
std::string Wrap(const std::string& text, const std::string& first, std::size_t indent, std::size_t width = 79) {
  std::string out = first;
  std::size_t column = Columns(first);
  if (column > indent) {  // a long first column: the text on the next line
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
    column = 0;
  }
  out += std::string(indent - column, ' ');
  column = indent;
  std::istringstream words(text);
  bool lineStart = true;
  for (std::string word; words >> word;) {
    if (!lineStart && column + 1 + Columns(word) > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Columns(word);
    lineStart = false;
  }
  return out + "\n";
}

// Appends a block as plain text.
void AppendPlain(std::string& out, const TBlock& block) {
  // A blank line between blocks, none after a heading.
  if (!out.empty() && out.compare(out.size() - 2, 2, ":\n") != 0 && block.Kind != TBlock::SubHeading)
    out += '\n';
  switch (block.Kind) {
    case TBlock::SubHeading:
      out += '\n';
      out += Plain(block.Text);
      out += ":\n";
      break;
    case TBlock::Paragraph:
      out += Wrap(Plain(block.Text), "", 0);
      break;
    case TBlock::Item:
      out += Wrap(Plain(block.Text), "  - ", 4);
      break;
    case TBlock::Code:
      for (const std::string& line : block.Lines) out += line + "\n";
      break;
    case TBlock::Table:
      for (const auto& row : block.Rows) {
        std::string rest;
        for (std::size_t k = 1; k < row.size(); ++k) rest += (k > 1 ? "; " : "") + row[k];
        out += Wrap(Plain(rest), "  " + Plain(row.empty() ? "" : row[0]) + "  ", 24);
      }
      break;
    case TBlock::Heading:
      break;
  }
}

std::string HelpText(const std::vector<TBlock>& blocks, const std::vector<std::string>& sections) {
  std::string out;
  bool keep = false;
  for (const TBlock& block : blocks) {
    if (block.Kind == TBlock::Heading) {
      keep = false;
      for (const std::string& s : sections) keep = keep || s == block.Text;
      if (keep && !out.empty()) out += "\n" + block.Text + ":\n";
      continue;
    }
    if (keep) AppendPlain(out, block);
  }
  return out;
}

// The commands of the synopsis, in its order: the word after the program's
// name on each line that starts with it (not an option).
std::vector<std::string> SynopsisCommands(const std::vector<TBlock>& blocks, const std::string& program) {
  std::vector<std::string> commands;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (blocks[i].Kind != TBlock::Heading || blocks[i].Text != "Synopsis") continue;
    for (const std::string& line : blocks[i + 1].Lines) {
      if (line.rfind(program + " ", 0) != 0) continue;
      std::istringstream words(line.substr(program.size()));
      std::string command;
      words >> command;
      if (command.rfind("-", 0) != 0 && std::find(commands.begin(), commands.end(), command) == commands.end())
        commands.push_back(command);
    }
  }
  return commands;
}

// Whether an options subheading ("grid, geo, zone, geodesic and line",
// "every command") is of `command`.
bool SubHeadingOf(const std::string& heading, const std::string& command) {
  if (heading == "every command") return true;
  std::string words = heading;
  for (std::size_t at; (at = words.find(" and ")) != std::string::npos;) words.replace(at, 5, ", ");
  std::istringstream list(words);
  for (std::string item; std::getline(list, item, ',');) {
    const std::size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
    if (a != std::string::npos && item.substr(a, b - a + 1) == command) return true;
  }
  return false;
}

// One command's help: its lines of the synopsis (the grid options' line with
// them where they name it), the options of the subheadings that name it and
// of every command, and the exit status.
std::string CommandHelp(const std::vector<TBlock>& blocks, const std::string& program, const std::string& command) {
  std::string out = "Usage:\n";
  std::string heading, subheading;
  bool inCommand = false, grid = false;
  for (const TBlock& block : blocks) {
    if (block.Kind == TBlock::Heading) {
      heading = block.Text;
      subheading.clear();
      if (heading == "Options" || heading == "Exit status") out += "\n" + heading + ":\n";
      continue;
    }
    if (heading == "Synopsis" && block.Kind == TBlock::Code) {
      for (const std::string& line : block.Lines) {
        if (line.rfind(program + " ", 0) == 0) inCommand = line.rfind(program + " " + command + " ", 0) == 0 ||
                                                           line == program + " " + command;
        else if (line.rfind(" ", 0) != 0) inCommand = false;
        if (inCommand) {
          out += line + "\n";
          grid = grid || line.find("GRID OPTIONS") != std::string::npos;
        }
        if (grid && line.rfind("GRID OPTIONS:", 0) == 0) out += line + "\n";
      }
      continue;
    }
    if (heading == "Options") {
      if (block.Kind == TBlock::SubHeading) subheading = block.Text;
      if (subheading.empty() || SubHeadingOf(subheading, command)) AppendPlain(out, block);
    } else if (heading == "Exit status") {
      AppendPlain(out, block);
    }
  }
  return out;
}

// A C++ string literal of `text`, one line of the source per line of it.
std::string CppLiteral(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    out += "    \"";
    for (unsigned char c : line) {
      if (c == '\\' || c == '"') out += '\\';
      if (c == '?') {  // no trigraphs
        out += "\\?";
        continue;
      }
      out += static_cast<char>(c);
    }
    out += "\\n\"\n";
  }
  return out;
}

std::string CppHeader(const std::vector<TBlock>& blocks, const std::string& help) {
  std::string out = "// Made by kestrane_docgen from the manual's Markdown source; edit that instead.\n";
  out += "#pragma once\n\nnamespace kestrane {\n\ninline constexpr const char kHelpText[] =\n";
  out += CppLiteral(help) + "    ;\n\n";
  // Each command's own, for "kestrane-convert COMMAND --help".
  out += "struct TCommandHelp {\n  const char* Command;\n  const char* Text;\n};\n\n";
  out += "inline constexpr TCommandHelp kCommandHelp[] = {\n";
  const std::string program = "kestrane-convert";
  for (const std::string& command : SynopsisCommands(blocks, program))
    out += "  {\"" + command + "\",\n" + CppLiteral(CommandHelp(blocks, program, command)) + "  },\n";
  return out + "};\n\n}  // namespace kestrane\n";
}

// The part of `doc` under the line `heading`, which it must hold once.
std::string DocumentPart(const std::string& path, const std::string& doc, const std::string& heading) {
  const std::string line = "\n" + heading + "\n";
  const std::size_t start = doc.find(line);
  if (start == std::string::npos) throw std::runtime_error(path + " has no line \"" + heading + "\"");
  if (doc.find(line, start + 1) != std::string::npos)
    throw std::runtime_error(path + " has \"" + heading + "\" more than once");
  std::size_t body = start + line.size();
  while (body < doc.size() && doc[body] == '\n') ++body;
  // Up to the end of the line before the blank line and the next heading.
  std::size_t end = doc.find("\n\n## ", body);
  end = end == std::string::npos ? doc.size() : end + 1;
  return doc.substr(body, end - body);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 7 && args[0] == "man") {
      WriteAll(args[2], AsciiRoff(ManPage(Parse(ReadAll(args[1])), args[3], args[4], args[5], args[6])));
      return 0;
    }
    if (args.size() >= 4 && args[0] == "help") {
      const std::vector<TBlock> blocks = Parse(ReadAll(args[1]));
      WriteAll(args[2], CppHeader(blocks, HelpText(blocks, {args.begin() + 3, args.end()})));
      return 0;
    }
    if (args.size() == 4 && args[0] == "holds") {
      const std::string part = DocumentPart(args[1], ReadAll(args[1]), args[2]), source = ReadAll(args[3]);
      if (part == source) return 0;
      const std::vector<std::string> a = SplitLines(part), b = SplitLines(source);
      std::size_t i = 0;
      while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
      std::cerr << args[1] << " under \"" << args[2] << "\" differs from " << args[3] << " at its line "
                << i + 1 << ":\n  document: " << (i < a.size() ? a[i] : "(end)")
                << "\n  source: " << (i < b.size() ? b[i] : "(end)") << "\n";
      return 1;
    }
    std::cerr << "usage: kestrane_docgen man|help|holds ... (see DocGen.cpp)\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kestrane_docgen: " << e.what() << "\n";
    return 1;
  }
}
