# Prints "file:line:text" for every string literal of the C++ files given, leaving out
# comments and character literals; a raw string is printed whole at its first line, with "\n"
# between its lines. Used by scripts/check-layers.
FNR == 1 { state = "code" }
{
    line = $0
    i = 1
    n = length(line)
    while (i <= n) {
        c = substr(line, i, 1)
        if (state == "block") {
            if (substr(line, i, 2) == "*/") { state = "code"; i += 2; continue }
            i++; continue
        }
        if (state == "raw") {
            end = index(substr(line, i), rawEnd)
            if (end == 0) { raw = raw substr(line, i) "\\n"; i = n + 1; continue }
            raw = raw substr(line, i, end - 1)
            print FILENAME ":" rawLine ":" raw
            i += end - 1 + length(rawEnd); state = "code"; continue
        }
        if (substr(line, i, 2) == "//") break
        if (substr(line, i, 2) == "/*") { state = "block"; i += 2; continue }
        if (c == "R" && substr(line, i + 1, 1) == "\"" && (i == 1 || substr(line, i - 1, 1) !~ /[A-Za-z0-9_]/)) {
            open = index(substr(line, i + 2), "(")
            delim = substr(line, i + 2, open - 1)
            rawEnd = ")" delim "\""
            raw = ""; rawLine = FNR; state = "raw"; i += 2 + open; continue
        }
        if (c == "'") {
            # A character literal, or a digit separator (1'000): skip to its closing quote.
            if (i > 1 && substr(line, i - 1, 1) ~ /[0-9]/ && substr(line, i + 1, 1) ~ /[0-9]/) { i++; continue }
            j = i + 1
            while (j <= n && substr(line, j, 1) != "'") { if (substr(line, j, 1) == "\\") j++; j++ }
            i = j + 1; continue
        }
        if (c == "\"") {
            j = i + 1; text = ""
            while (j <= n && substr(line, j, 1) != "\"") {
                if (substr(line, j, 1) == "\\") { text = text substr(line, j, 2); j += 2; continue }
                text = text substr(line, j, 1); j++
            }
            print FILENAME ":" FNR ":" text
            i = j + 1; continue
        }
        i++
    }
}
