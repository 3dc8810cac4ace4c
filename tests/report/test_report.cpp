// gamutxy-report: the answers of --inside line by line, the command line, the loci file
// and the table's formats, from the functions and from the program itself.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "optimal/optimal.h"
#include "report/report.h"
#include "tests/report/run_report.h"
#include "tests/render/temp_dir.h"

static const OptimalSolid& solid()
{
    static const OptimalSolid s = [] {
        prepare_tables();
        return optimal_from_tables();
    }();
    return s;
}

// A UTF-8 byte-order mark, as some editors put it before the first line.
static const std::string bom = "\xEF\xBB\xBF";

static std::string shortest(double v)
{
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general).ptr);
}

struct Answer {
    int status;
    std::vector<std::string> lines; // the CSV lines after the header
    std::string err;
};

static Answer answer(const std::string& input, bool lab)
{
    std::FILE* in = fmemopen((void*)input.data(), input.size(), "r");
    char *out_buf = nullptr, *err_buf = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_buf, &out_size);
    std::FILE* err = open_memstream(&err_buf, &err_size);
    Answer a;
    a.status = answer_inside(in, out, err, solid(), lab);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    std::istringstream text(out_buf);
    std::string line;
    std::getline(text, line); // the header
    while (std::getline(text, line))
        a.lines.push_back(line);
    a.err = err_buf;
    std::free(out_buf);
    std::free(err_buf);
    return a;
}

// One line in, one CSV line out: the optimal solid, then the nine RGB solids in their
// order (srgb, p3-d65, adobe-rgb, rec2020, model5, ntsc, dci-p3, prophoto, acescg).
TEST(ReportInside, OneAnswerPerColour)
{
    const OptimalSolid& s = solid();
    const std::string white = shortest(s.Xn) + " 1 " + shortest(s.Zn);
    double m[9]; // Rec. 2020's green at full intensity
    rgb_to_xyz(spaces[3], m);
    const std::string green = shortest(m[1]) + "," + shortest(m[4]) + "," + shortest(m[7]);
    const struct {
        std::string in, out;
    } cases[] = {
        {"0 0 0", "1,0,0,0,on,on,on,on,on,on,on,on,on,on,black"},
        {white, "1," + shortest(s.Xn) + ",1," + shortest(s.Zn) +
                    ",on,out,out,out,out,out,out,out,out,out,the white"},
        {"0.4 0.42 0.45", "1,0.4,0.42,0.45,in,in,in,in,in,in,in,in,in,in,"},
        {green, "1," + green + ",out,out,out,out,on,out,out,out,in,in,"},
        {"0.3 1.2 0.3", "1,0.3,1.2,0.3,out,out,out,out,out,out,out,out,out,out,"
                        "brighter than the white"},
        {"0.1 0.1 -0.001", "1,0.1,0.1,-0.001,out,out,out,out,out,out,out,out,out,out,"
                           "a negative tristimulus value"},
        {"  0.2,0.2\t0.2\r", "1,0.2,0.2,0.2,in,in,in,in,in,in,in,in,in,in,"}, // commas, CR
        {bom + "0.2 0.2 0.2", "1,0.2,0.2,0.2,in,in,in,in,in,in,in,in,in,in,"},
        // 0.28 % beyond the band-stop colour of the gap 640-641 nm, past the physical solid
        // but inside loci whose walk steps from 780 nm back to 380 nm
        {"0.946945 0.998648 1.088599",
         "1,0.946945,0.998648,1.088599,out,out,out,out,out,in,out,out,out,out,"},
    };
    for (const auto& c : cases) {
        const Answer a = answer(c.in + "\n", false);
        EXPECT_EQ(a.status, 0) << c.in;
        ASSERT_EQ(a.lines.size(), 1u) << c.in;
        EXPECT_EQ(a.lines[0], c.out);
        EXPECT_EQ(a.err, "");
    }
}

// Lines that cannot be read as a colour get an error line and a message with their line
// number; the others are still answered, blank lines and comments are skipped. What a
// message shows of the input is printable ASCII: control bytes, the backslash and bytes
// above 0x7e escaped, so a carriage return or an escape sequence in a token neither
// splits the CSV record nor reaches the terminal; the note is quoted as RFC 4180 says.
TEST(ReportInside, MalformedLinesAreNamed)
{
    const struct {
        std::string line, message, note; // the message on standard error, the CSV note
    } cases[] = {
        {"0.2 0.2", "expected three numbers, found 2", "\"expected three numbers, found 2\""},
        {"red 0.2 0.2", "'red' is not a number", "'red' is not a number"},
        {"0.2x 0.2 0.2", "'0.2x' is not a number", "'0.2x' is not a number"},
        {"0.2 0.2 0.2 0.2", "more than three numbers", "more than three numbers"},
        {"nan 0.2 0.2", "'nan' is not a finite number", "'nan' is not a finite number"},
        {"0.2 1e999 0.2", "'1e999' is not a finite number", "'1e999' is not a finite number"},
        {"0.2 1\r2 0.2", "'1\\r2' is not a number", "'1\\r2' is not a number"},
        {"\x1b[2J\x1b]0;x\x07 1 2", "'\\x1b[2J\\x1b]0;x\\x07' is not a number",
         "'\\x1b[2J\\x1b]0;x\\x07' is not a number"},
        {"\"1\" 2 3", "'\"1\"' is not a number", "\"'\"\"1\"\"' is not a number\""},
        {"C:\\x41 2 3", "'C:\\\\x41' is not a number", "'C:\\\\x41' is not a number"},
        {"\xc2\xbd 2 3", "'\\xc2\\xbd' is not a number", "'\\xc2\\xbd' is not a number"},
        {bom + "1 2 3", "'\\xef\\xbb\\xbf1' is not a number", // only line 1's is skipped
         "'\\xef\\xbb\\xbf1' is not a number"},
        {std::string("0.2 0.2\0 0.2", 12), "a NUL byte in the line", "a NUL byte in the line"},
        {std::string(40, '7') + "x 1 2", "'" + std::string(32, '7') + "...' is not a number",
         "'" + std::string(32, '7') + "...' is not a number"},
    };
    std::string input = "# a comment\n0.2 0.2 0.2\n\n";
    std::vector<std::string> lines = {"2,0.2,0.2,0.2,in,in,in,in,in,in,in,in,in,in,"};
    std::string messages;
    int number = 3;
    for (const auto& c : cases) {
        input += c.line + "\n";
        number++;
        lines.push_back(std::to_string(number) + ",,,,error,,,,,,,,,," + c.note);
        messages += "gamutxy-report: line " + std::to_string(number) + ": " + c.message + "\n";
    }
    input += "0.3 0.3 0.3"; // no newline at the end
    lines.push_back(std::to_string(++number) + ",0.3,0.3,0.3,in,in,in,in,in,in,in,in,in,in,");
    const Answer a = answer(input, false);
    EXPECT_EQ(a.status, 1);
    ASSERT_EQ(a.lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(a.lines[i], lines[i]) << "answer " << i;
    EXPECT_EQ(a.err, messages);
}

// A line is at most inside_line_bound bytes, its line ending and line 1's byte-order mark
// aside: a longer one is an error whose message shows its first 32 bytes, and the rest of it is
// read and dropped, so the next line is answered under its own number.
TEST(ReportInside, LongLinesAreRefused)
{
    const std::string colour = "0.2 0.2 0.2";
    const std::string full = colour + std::string(inside_line_bound - colour.size(), ' ');
    const std::string in_line = "0.2,0.2,0.2,in,in,in,in,in,in,in,in,in,in,";
    const std::string refused =
        ",,,,error,,,,,,,,,,longer than 4096 bytes: '0.2 0.2 0.2" + std::string(21, ' ') + "...'";
    const Answer a = answer(bom + full + "\n" + full + "\r\n" + full + " \n" + full +
                                std::string(100000, '7') + "\n" + colour + "\n" + full + " ",
                            false);
    EXPECT_EQ(a.status, 1);
    const std::vector<std::string> expected = {
        "1," + in_line, "2," + in_line, "3" + refused, "4" + refused, "5," + in_line, "6" + refused,
    };
    EXPECT_EQ(a.lines, expected);
    EXPECT_EQ(a.err.substr(0, a.err.find('\n')),
              "gamutxy-report: line 3: longer than 4096 bytes: '0.2 0.2 0.2" +
                  std::string(21, ' ') + "...'");
}

// CIELAB in: black and the white of the tables are the solid's two ends.
TEST(ReportInside, Lab)
{
    const Answer a = answer("0 0 0\n100 0 0\n50 0 0\n50 0 -120\n101 0 0\n", true);
    EXPECT_EQ(a.status, 0);
    const std::vector<std::string> expected = {
        "1,0,0,0,on,on,on,on,on,on,on,on,on,on,black",
        "2,100,0,0,on,out,out,out,out,out,out,out,out,out,the white",
        "3,50,0,0,in,in,in,in,in,in,in,in,in,in,",
        "4,50,0,-120,out,out,out,out,out,out,out,out,out,out,",
        "5,101,0,0,out,out,out,out,out,out,out,out,out,out,L* outside 0..100",
    };
    EXPECT_EQ(a.lines, expected);
}

// Input that cannot be read at all (a folder) gives status 2 and a message.
TEST(ReportInside, UnreadableInput)
{
    std::FILE* in = std::fopen(".", "r");
    ASSERT_NE(in, nullptr);
    char* out_buf = nullptr;
    size_t out_size = 0;
    std::FILE* out = open_memstream(&out_buf, &out_size);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(answer_inside(in, out, err, solid(), false), 2);
    std::fclose(in);
    std::fclose(out);
    std::free(out_buf);
    std::rewind(err);
    char message[200] = "";
    EXPECT_NE(std::fgets(message, sizeof message, err), nullptr);
    EXPECT_EQ(std::string(message),
              "gamutxy-report: cannot read the colours after line 0: Is a directory\n");
    std::fclose(err);
}

TEST(ReportOptions, WrongCommandLines)
{
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"table"}, "unexpected argument 'table' (see --help)"},
        {{"--csv", "--json"}, "give one of --csv and --json"},
        {{"--loci"}, "--loci needs a value"},
        {{"--monte-carlo", "0"}, "--monte-carlo needs a whole number of at least 1, not '0'"},
        {{"--monte-carlo", "12x"}, "--monte-carlo needs a whole number of at least 1, not '12x'"},
        {{"--lab"}, "--lab goes with --inside"},
        {{"--inside", "--json"},
         "--inside answers colours: leave out --csv, --json, --monte-carlo and --loci"},
        {{"--loci", "a.csv", "--csv"},
         "--loci writes the loci: leave out --csv, --json and --monte-carlo"},
        {{"--method", "idms"}, "--method, --adaptation and --reference go with --volumes"},
        {{"--adaptation", "none"}, "--method, --adaptation and --reference go with --volumes"},
        {{"--volumes", "--method", "fast"}, "--method must be idms or converged, not 'fast'"},
        {{"--volumes", "--adaptation", "cat02"},
         "--adaptation must be bradford or none, not 'cat02'"},
        {{"--volumes", "--method"}, "--method needs a value"},
        {{"--volumes", "--inside"},
         "--volumes prints the volume table: leave out --inside, --loci, --monte-carlo and "
         "--spectra"},
        {{"--volumes", "--monte-carlo", "10"},
         "--volumes prints the volume table: leave out --inside, --loci, --monte-carlo and "
         "--spectra"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"gamutxy-report"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ReportOptions o;
        std::string error;
        EXPECT_FALSE(parse_report_options((int)argv.size(), argv.data(), o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}


TEST(ReportProgram, HelpVersionAndErrors)
{
    std::string out;
    EXPECT_EQ(run_report("--help", out), 0);
    EXPECT_EQ(out, report_usage);
    EXPECT_EQ(run_report("--version", out), 0);
    EXPECT_EQ(out, "gamutxy-report " GAMUTXY_VERSION "\n");
    EXPECT_EQ(run_report("--what", out), 2);
    EXPECT_EQ(out, "gamutxy-report: unknown option '--what' (see --help)\n");
    EXPECT_EQ(run_report("--help > /dev/full", out), 2);
    EXPECT_EQ(out, "gamutxy-report: cannot write standard output: No space left on device\n");
    EXPECT_EQ(run_report("--csv > /dev/full", out), 2);
    EXPECT_EQ(out.substr(0, 46), "gamutxy-report: cannot write standard output: ");
}

// Answers on a pipe are flushed one by one, so that a program that writes a colour and
// waits for its answer gets it: with standard error (unbuffered) on the same pipe, each
// message comes after the answers before it, not ahead of the whole output.
TEST(ReportProgram, AnswersOnAPipeComeOneByOne)
{
    std::string out;
    EXPECT_EQ(run_report("--inside", out, "0 0 0\\nx\\n\\ny z\\n"), 1);
    EXPECT_EQ(out, "line,X,Y,Z,optimal,srgb,p3-d65,adobe-rgb,rec2020,model5,ntsc,dci-p3,prophoto,"
                   "acescg,note\n"
                   "1,0,0,0,on,on,on,on,on,on,on,on,on,on,black\n"
                   "gamutxy-report: line 2: 'x' is not a number\n"
                   "2,,,,error,,,,,,,,,,'x' is not a number\n"
                   "gamutxy-report: line 4: 'y' is not a number\n"
                   "4,,,,error,,,,,,,,,,'y' is not a number\n");
}

// The peak resident memory, in kB, of the processes a shell command starts: measured in a
// child of this process, whose children are only those.
static long peak_kb(const std::string& command)
{
    int fd[2];
    if (pipe(fd) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        long kb = -1;
        if (std::system(command.c_str()) == 0) {
            struct rusage usage;
            getrusage(RUSAGE_CHILDREN, &usage);
            kb = usage.ru_maxrss;
        }
        (void)!write(fd[1], &kb, sizeof kb);
        _exit(0);
    }
    close(fd[1]);
    long kb = -1;
    if (pid < 0 || read(fd[0], &kb, sizeof kb) != (ssize_t)sizeof kb)
        kb = -1;
    close(fd[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return kb;
}

// A 32 MB line is read through the fixed buffer: the memory is that of a one-line input,
// and what the program writes about it is a short prefix.
TEST(ReportProgram, AHugeLineTakesNoMemory)
{
    TempDir dir;
    const std::string tail = "printf '\\n0.2 0.2 0.2\\n'";
    const std::string answer = " | " GAMUTXY_REPORT_BIN " --inside > " + (dir / "out") + " 2> " +
                               (dir / "err") + "; test $? = 1";
    const long small = peak_kb("{ printf 1; " + tail + "; }" + answer);
    const long huge =
        peak_kb("{ head -c 33554432 /dev/zero | tr '\\0' 1; " + tail + "; }" + answer);
    const std::string refused = "longer than 4096 bytes: '" + std::string(32, '1') + "...'";
    ASSERT_GT(small, 0);
    ASSERT_GT(huge, 0);
    EXPECT_LT(huge, small + 4096) << "peak " << small << " kB for one byte, " << huge
                                  << " kB for 32 MB";
    EXPECT_EQ(file_contents(dir / "err"), "gamutxy-report: line 1: " + refused + "\n");
    const std::string out = file_contents(dir / "out");
    EXPECT_EQ(out.substr(out.find('\n') + 1),
              "1,,,,error,,,,,,,,,," + refused +
                  "\n2,0.2,0.2,0.2,in,in,in,in,in,in,in,in,in,in,\n");
}

// Another illuminant or observer: the CIELAB figures only for the spaces whose white it
// is, and only with the 2 degree observer.
TEST(ReportProgram, IlluminantAndObserver)
{
    const struct {
        const char* args;
        std::vector<std::string> with_volume;
    } cases[] = {
        {"--csv --illuminant d50", {"prophoto"}},
        {"--csv --illuminant C", {"ntsc"}},
        {"--csv --illuminant C --observer 10", {}},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_EQ(run_report(c.args, out), 0) << c.args;
        std::vector<std::string> found;
        std::istringstream rows(out);
        std::string row;
        while (std::getline(rows, row))
            if (row.rfind("lab_volume,", 0) == 0 && row.rfind("lab_volume,optimal,", 0) != 0)
                found.push_back(row.substr(11, row.find(',', 11) - 11));
        EXPECT_EQ(found, c.with_volume) << c.args;
    }
    std::string out;
    EXPECT_EQ(run_report("--observer 5", out), 2);
    EXPECT_EQ(out, "gamutxy-report: --observer must be 2 or 10, not '5'\n");
}

// Every level, both samplings, every start; the numbers read back to the tables' bits.
TEST(ReportProgram, LociFile)
{
    TempDir dir;
    std::string out;
    ASSERT_EQ(run_report("--loci " + (dir / "loci.csv"), out), 0) << out;
    EXPECT_EQ(out, "");
    std::ifstream in(dir / "loci.csv");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "level,level_Y,sampling,start_nm,X,Y,Z,x,y");
    solid();
    long rows = 0;
    while (std::getline(in, line)) {
        const long i = rows++;
        const int k = (int)(i / (2 * samples)), sampling = 1 + (int)(i / samples % 2);
        const int c = (int)(i % samples);
        if (c % 97 != 0 && c != samples - 1)
            continue;
        int level, sam;
        double T, nm, X, Y, Z;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%d,%lf,%lf,%lf,%lf", &level, &T, &sam, &nm,
                              &X, &Y, &Z),
                  7)
            << line;
        EXPECT_EQ(level, k);
        EXPECT_EQ(T, target(k));
        EXPECT_EQ(sam, sampling);
        EXPECT_EQ(nm, sampling == 1 ? 380 + 0.5 * c : 780 - 0.5 * c) << line;
        EXPECT_EQ(X, sampling == 1 ? kjx1[k][c] : kjx2[k][c]) << line;
        EXPECT_EQ(Y, sampling == 1 ? kjy1[k][c] : kjy2[k][c]) << line;
        EXPECT_EQ(Z, sampling == 1 ? kjz1[k][c] : kjz2[k][c]) << line;
    }
    EXPECT_EQ(rows, 2L * levels * samples);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"loci.csv"}); // no temporary file left

    // A file that cannot be made: status 2, a message, nothing left.
    EXPECT_EQ(run_report("--loci " + (dir / "no/such/folder.csv"), out), 2);
    EXPECT_EQ(out.rfind("gamutxy-report: cannot write " + (dir / "no/such/folder.csv"), 0), 0u)
        << out;
    EXPECT_EQ(run_report("--loci /dev/full", out), 2);
    EXPECT_EQ(out, "gamutxy-report: cannot write /dev/full: No space left on device\n");
}

// The coverage table: the default report as the program prints it, held in
// tests/report/golden (GAMUTXY_RECORD_GOLDEN=1 rewrites the files; a change that is meant
// to alter the figures does so and says so in its commit message); each CSV and JSON value
// against its figure from the gamut library, the JSON read by Python's parser.

static bool recording()
{
    const char* v = std::getenv("GAMUTXY_RECORD_GOLDEN");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

TEST(ReportTable, DefaultOutputsEqualTheirGoldenFiles)
{
    const struct {
        const char *args, *file;
    } cases[] = {{"", "report.txt"},
                 {"--csv", "report.csv"},
                 {"--json", "report.json"},
                 // the volume table pins every built-in space's, Pointer's and the optimal
                 // solid's volume and shares to the digits printed
                 {"--volumes", "volumes.txt"},
                 {"--volumes --csv", "volumes.csv"},
                 {"--volumes --json", "volumes.json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = std::string(GAMUTXY_REPORT_GOLDEN) + "/" + c.file;
        std::string out;
        ASSERT_EQ(run_report(c.args, out), 0) << out; // standard error joins it: it must be empty
        if (recording()) {
            std::ofstream(golden, std::ios::binary) << out;
            continue;
        }
        EXPECT_EQ(out, file_contents(golden));
    }
    if (recording())
        GTEST_SKIP() << "recorded " GAMUTXY_REPORT_GOLDEN;
}

// What a figure prints as: a number, or absent (an empty CSV field, null in JSON).
struct Expected {
    bool absent;
    double value;
};

static Expected number_of(double v)
{
    return {false, v};
}

// Every figure of f under the CSV row's first three fields, "measure,space,of".
static std::map<std::string, Expected> csv_figures(const Figures& f)
{
    std::map<std::string, Expected> e;
    e["locus_area_xy,locus,"] = number_of(f.locus_xy);
    e["locus_area_uv,locus,"] = number_of(f.locus_uv);
    e["lab_volume,optimal,"] = number_of(f.optimal_volume);
    for (int i = 0; i < space_count; i++) {
        const SpaceFigures& g = f.space[i];
        const std::string k = std::string(",") + spaces[i].key + ",";
        e["area_xy" + k] = number_of(g.xy_area);
        e["percent_of_locus_xy" + k + "locus"] = number_of(100 * g.xy_share);
        e["area_uv" + k] = number_of(g.uv_area);
        e["percent_of_locus_uv" + k + "locus"] = number_of(100 * g.uv_share);
        if (!g.lab_figures)
            continue;
        e["lab_volume" + k] = number_of(g.lab.rgb);
        e["percent_of_optimal_lab_volume" + k + "optimal"] =
            number_of(100 * g.lab.both / g.lab.optimal);
        if (f.mc_points == 0)
            continue;
        const bool none = g.lab_mc.optimal == 0;
        e["lab_volume_mc" + k] = number_of(g.lab_mc.rgb);
        e["lab_volume_mc_se" + k] = number_of(g.lab_mc.rgb_se);
        e["percent_of_optimal_lab_volume_mc" + k + "optimal"] = {
            none, none ? 0 : 100 * g.lab_mc.both / g.lab_mc.optimal};
        e["percent_of_optimal_lab_volume_mc_se" + k + "optimal"] = {
            none, none ? 0 : 100 * g.lab_mc.both_se / g.lab_mc.optimal};
    }
    for (int i = 0; i < space_count; i++)
        for (int j = 0; j < space_count; j++) {
            const std::string k = std::string(",") + spaces[i].key + "," + spaces[j].key;
            e["percent_covered_xy" + k] = number_of(100 * f.cover_xy[i][j]);
            e["percent_covered_uv" + k] = number_of(100 * f.cover_uv[i][j]);
        }
    return e;
}

// Every number of f's JSON under its path, as Python's json module reads it back.
static std::map<std::string, Expected> json_figures(const Figures& f)
{
    std::map<std::string, Expected> e;
    e["locus.area_xy"] = number_of(f.locus_xy);
    e["locus.area_uv"] = number_of(f.locus_uv);
    e["optimal.lab_volume"] = number_of(f.optimal_volume);
    for (int i = 0; i < space_count; i++) {
        const Space& sp = spaces[i];
        const SpaceFigures& g = f.space[i];
        const std::string k = "spaces[" + std::to_string(i) + "].";
        const Point2d corners[4] = {sp.red, sp.green, sp.blue, sp.white};
        for (int c = 0; c < 4; c++) {
            const std::string at = c < 3 ? "primaries[" + std::to_string(c) + "]" : "white_xy";
            e[k + at + "[0]"] = number_of(corners[c].x);
            e[k + at + "[1]"] = number_of(corners[c].y);
        }
        e[k + "area_xy"] = number_of(g.xy_area);
        e[k + "percent_of_locus_xy"] = number_of(100 * g.xy_share);
        e[k + "area_uv"] = number_of(g.uv_area);
        e[k + "percent_of_locus_uv"] = number_of(100 * g.uv_share);
        if (!g.lab_figures)
            continue;
        e[k + "lab_volume"] = number_of(g.lab.rgb);
        e[k + "percent_of_optimal_lab_volume"] = number_of(100 * g.lab.both / g.lab.optimal);
        if (f.mc_points == 0)
            continue;
        const bool none = g.lab_mc.optimal == 0;
        e[k + "monte_carlo.points"] = number_of((double)f.mc_points);
        e[k + "monte_carlo.lab_volume"] = number_of(g.lab_mc.rgb);
        e[k + "monte_carlo.lab_volume_se"] = number_of(g.lab_mc.rgb_se);
        e[k + "monte_carlo.percent_of_optimal_lab_volume"] = {
            none, none ? 0 : 100 * g.lab_mc.both / g.lab_mc.optimal};
        e[k + "monte_carlo.percent_of_optimal_lab_volume_se"] = {
            none, none ? 0 : 100 * g.lab_mc.both_se / g.lab_mc.optimal};
    }
    for (int i = 0; i < space_count; i++)
        for (int j = 0; j < space_count; j++) {
            const std::string k = std::string(".") + spaces[i].key + "." + spaces[j].key;
            e["percent_covered_xy" + k] = number_of(100 * f.cover_xy[i][j]);
            e["percent_covered_uv" + k] = number_of(100 * f.cover_uv[i][j]);
        }
    return e;
}

// Each printed value against its figure, to half a unit of its tenth significant digit
// (printf's %.10g rounds correctly; a relative 5e-11 to 5e-10): six digits, or any other
// number than the figure's, are off by far more.
static void expect_figures(const std::map<std::string, std::string>& printed,
                           const std::map<std::string, Expected>& figures, const char* null)
{
    for (const auto& [name, want] : figures) {
        SCOPED_TRACE(name);
        const auto p = printed.find(name);
        ASSERT_NE(p, printed.end()) << "not printed";
        if (want.absent) {
            EXPECT_EQ(p->second, null);
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(p->second.c_str(), &end);
        ASSERT_TRUE(!p->second.empty() && *end == '\0') << "'" << p->second << "'";
        const double tenth_digit =
            want.value == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(want.value))) - 9);
        EXPECT_LE(std::fabs(v - want.value), 0.5 * tenth_digit * (1 + 1e-6))
            << "printed " << p->second << ", the figure " << std::setprecision(17) << want.value;
    }
}

static std::string printed(const Figures& f, Format format)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    print_figures(out, f, format);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The CSV's rows as "measure,space,of" -> value; every row has four fields.
static std::map<std::string, std::string> csv_values(const std::string& csv)
{
    std::map<std::string, std::string> values;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "measure,space,of,value");
    while (std::getline(rows, row)) {
        const size_t last = row.rfind(',');
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 3) << row;
        EXPECT_TRUE(values.emplace(row.substr(0, last), row.substr(last + 1)).second) << row;
    }
    return values;
}

// The JSON read by Python's json module (NaN and Infinity refused): every scalar under its
// path ("spaces[0].area_xy"), as JSON writes it back; false with the parser's complaint.
static bool json_values(const std::string& json, std::map<std::string, std::string>& values,
                        std::string& error)
{
    TempDir dir;
    std::ofstream(dir / "table.json", std::ios::binary) << json;
    std::ofstream(dir / "flatten.py") << R"(import json, sys
def refuse(name):
    raise ValueError(name + " is not JSON")
def walk(path, v):
    if isinstance(v, dict):
        for k, x in v.items():
            walk(path + "." + k if path else k, x)
    elif isinstance(v, list):
        for i, x in enumerate(v):
            walk("%s[%d]" % (path, i), x)
    else:
        print(path + "\t" + json.dumps(v))
walk("", json.load(open(sys.argv[1]), parse_constant=refuse))
)";
    const std::string command = std::string(GAMUTXY_PYTHON3) + " " + (dir / "flatten.py") + " " +
                                (dir / "table.json") + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (p != nullptr && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (p == nullptr || pclose(p) != 0) {
        error = GAMUTXY_PYTHON3 " could not read the JSON: " + out;
        return false;
    }
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        values[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    return true;
}

static const Figures& default_figures()
{
    static const Figures f = figures(solid(), default_slices, 0, 1);
    return f;
}

TEST(ReportTable, CsvValuesAreTheFigures)
{
    const Figures& f = default_figures();
    const std::map<std::string, std::string> values = csv_values(printed(f, Format::csv));
    const std::map<std::string, Expected> figures = csv_figures(f);
    EXPECT_EQ(values.size(), figures.size() + 2);
    EXPECT_EQ(values.at("illuminant,,"), "D65");
    EXPECT_EQ(values.at("observer,,"), "2");
    expect_figures(values, figures, "");
}

TEST(ReportTable, JsonIsValidAndHoldsTheFigures)
{
    const Figures& f = default_figures();
    std::map<std::string, std::string> values;
    std::string error;
    ASSERT_TRUE(json_values(printed(f, Format::json), values, error)) << error;
    const std::map<std::string, Expected> figures = json_figures(f);
    EXPECT_EQ(values.at("illuminant"), "\"D65\"");
    EXPECT_EQ(values.at("observer"), "\"CIE 1931 2 degree\"");
    EXPECT_EQ(values.at("spaces[3].key"), "\"rec2020\"");
    EXPECT_EQ(values.at("spaces[5].white"), "\"C\"");
    size_t numbers = 0;
    for (const auto& [name, value] : values)
        numbers += value[0] != '"';
    EXPECT_EQ(numbers, figures.size());
    expect_figures(values, figures, "null");
}

// Three Monte Carlo points may leave none inside the optimal solid: that space's share
// cannot be estimated and is absent in every format, never nan.
TEST(ReportTable, MonteCarloSharesThatCannotBeEstimated)
{
    const Figures f = figures(solid(), 20, 3, 1);
    std::vector<bool> none(space_count);
    int absent = 0, known = 0;
    for (int i = 0; i < space_count; i++)
        if (f.space[i].lab_figures) {
            none[i] = f.space[i].lab_mc.optimal == 0;
            (none[i] ? absent : known)++;
        }
    ASSERT_TRUE(absent > 0 && known > 0) << "the fixture needs both kinds";

    const std::string text = printed(f, Format::text);
    EXPECT_EQ(text.find("nan "), std::string::npos) << text; // printf's nan, -nan
    EXPECT_EQ(text.find("nan\n"), std::string::npos) << text;
    for (int i = 0; i < space_count; i++) {
        if (!f.space[i].lab_figures)
            continue;
        const size_t table = text.find("Monte Carlo");
        const size_t row = text.find(std::string("\n") + spaces[i].name + " ", table);
        ASSERT_NE(row, std::string::npos) << spaces[i].name;
        const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
        size_t pairs = 0; // estimate +- standard error: the two volumes, then the share
        for (size_t at = line.find(" +- "); at != std::string::npos; at = line.find(" +- ", at + 1))
            pairs++;
        EXPECT_EQ(pairs, none[i] ? 2u : 3u) << line;
        if (none[i]) {
            EXPECT_EQ(line.substr(line.size() - 17), std::string(16, ' ') + "-") << line;
        }
    }

    expect_figures(csv_values(printed(f, Format::csv)), csv_figures(f), "");
    std::map<std::string, std::string> values;
    std::string error;
    ASSERT_TRUE(json_values(printed(f, Format::json), values, error)) << error;
    expect_figures(values, json_figures(f), "null");
}
