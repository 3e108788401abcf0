// make_sample_book: writes the sample edition of THE AMBER FOLIO that ships with
// the reader -- the book file, the title screen and the two viewer texts.
//
//     make_sample_book OUTDIR              writes taftxt.dat, taftitle.ovl,
//                                          tafhelp.txt and tafinfo.txt
//     make_sample_book --check BOOKFILE    checks a book file's landmarks
//
// The reader finds its way through the book file by fixed byte offsets (the
// contents, the start of the text, the references, the index), by chapter
// marks that must stand on the pages the chapter table names, and by page
// marks that close every 60-line page. Everything between those landmarks --
// the prose, the notes, the index -- is made here from fixed seeds, so every
// run writes the same bytes. Regions are filled to their landmarks exactly:
// each region's last paragraph and a closing line take up the final bytes.
// Before anything is written the finished book is checked against every
// landmark from the bytes alone, and a book that fails is not written.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Landmarks of the book file. Offsets are 1-based: offset 1 is the first byte.

constexpr long kContentsOffset = 2158;      // the contents screen reads from here
constexpr long kTextStart = 19080;          // reading starts here
constexpr long kReferencesOffset = 468853;  // the references screen reads from here
constexpr long kIndexOffset = 493504;       // the index screen reads from here
constexpr long kSearchStart = 19835;        // the searches never look before this
constexpr long kIndexReadLength = 10000;    // what the index screen reads

constexpr int kPageLines = 60;  // the 60th line of a page is its page mark
constexpr int kBodyLines = kPageLines - 1;
constexpr int kTextPages = 194;  // chapters fill pages 1..194
constexpr int kReferencesPage = 195;
constexpr int kIndexPage = 209;
// The contents screen counts pages from 11, so the front matter from the
// contents on is paginated as pages 11..17 with marks of their own; the last
// of those marks closes the front matter right at the start of the text. What
// stands before the contents (title page, notice, dedication) is unpaginated.
constexpr int kFrontFirstPage = 11;
constexpr int kFrontLastPage = 17;

constexpr unsigned char kPageMark = 158;
constexpr int kChapterMarkBase = 127;  // chapter k opens with byte 127 + k
constexpr int kMarkIndent = 38;        // blanks before a page mark; searches need 35
constexpr int kMinMarkBlanks = 36;

constexpr long kBlockSize = 20000;  // the reader holds this much text at a time...
constexpr int kMaxLineEnds = 800;   // ...and indexes at most this many line ends in it
constexpr int kMaxShown = 80;       // screen width
constexpr int kProseWidth = 78;     // prose is wrapped inside this
constexpr int kViewerWidth = 29;    // help and info viewer: column 26 to the box's inner edge
constexpr int kViewerMaxLines = 106;

struct ChapterRow {
    const char* title;
    int startPage;
};

const std::array<ChapterRow, 23> kChapters = {{
    {"THE BINDER'S APPRENTICE", 1},  {"A LETTER UNDER WAX", 7},    {"THE HOUSE ON TANNERS ROW", 11},
    {"INK AND AMBER", 15},           {"THE COUNTING ROOM", 21},    {"NIGHT CROSSING", 29},
    {"THE SECOND FOLIO", 39},        {"A MAP OF THE MARSHES", 51}, {"THE LIBRARIAN'S DOUBT", 59},
    {"SALT AND VELLUM", 65},         {"THE WINTER FAIR", 71},      {"WHAT THE CLERK SAW", 81},
    {"THE RIVER GATE", 91},          {"AN ACCOUNT SETTLED", 99},   {"THE GLASS CABINET", 109},
    {"LANTERNS IN THE STACKS", 115}, {"THE MISSING QUIRE", 121},   {"A FORGER'S HAND", 129},
    {"THE LONG ROAD NORTH", 137},    {"THE ARCHIVE BURNS", 151},   {"WHAT AMBER KEEPS", 161},
    {"THE LAST GATHERING", 179},     {"THE FOLIO CLOSED", 185},
}};
const char* const kReferencesTitle = "REFERENCES";

int lastPageOf(int chapter) {  // chapter 1..23
    return chapter < 23 ? kChapters[chapter].startPage - 1 : kTextPages;
}

// Phrases planted a known number of times, so that searches and go-tos have
// hits that tests can count on. Each is kept on one line (see glue()).
struct Probe {
    const char* text;
    int expected;  // occurrences in the whole file; -1: only reported
    bool caseBlind;
};
const std::array<Probe, 9> kProbes = {{
    {"quire of vellum", 5, false},
    {"Hollin Bridge", 1, false},
    {"bells of Saint Brannoc", 1, false},     // the text's first paragraph only
    {"Wexcombe Press", 1, false},             // the title-page notice only
    {"Treatise on Sewing Frames", 1, false},  // the references only
    {"amber", -1, false},
    {"Amber", -1, false},
    {"amber", -1, true},
    {"folio", -1, true},
}};

// ---------------------------------------------------------------------------
// Small text helpers.

// Blanks inside a planted phrase are held as this byte while wrapping, so
// that a line break never splits the phrase (a go-to matches within a line).
constexpr char kGlue = '\x01';

std::string glue(std::string phrase) {
    std::replace(phrase.begin(), phrase.end(), ' ', kGlue);
    return phrase;
}

int shownWidth(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) {
        if (c >= 32 && c <= 126) ++n;
    }
    return n;
}

long charsOf(const Lines& lines) {
    long n = 0;
    for (const auto& l : lines) n += static_cast<long>(l.size());
    return n;
}

long bytesOf(const Lines& lines) {
    return charsOf(lines) + 2 * static_cast<long>(lines.size());
}

std::string centred(const std::string& s, int width = kProseWidth) {
    const int pad = std::max(0, (width - shownWidth(s)) / 2);
    return std::string(static_cast<std::size_t>(pad), ' ') + s;
}

std::string rightAligned(const std::string& s, std::size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

std::string upperFirst(std::string s) {
    for (auto& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            break;
        }
        if (c >= 'A' && c <= 'Z') break;
    }
    return s;
}

Lines wrap(const std::string& text, int width) {
    Lines out;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j == i) break;
        std::string word = text.substr(i, j - i);
        i = j;
        if (line.empty()) {
            line = word;
        } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
            line += ' ';
            line += word;
        } else {
            out.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) out.push_back(line);
    for (auto& l : out) std::replace(l.begin(), l.end(), kGlue, ' ');
    return out;
}

Lines indentLines(Lines lines, int indent) {
    for (auto& l : lines) l.insert(0, static_cast<std::size_t>(indent), ' ');
    return lines;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// A small fixed generator, so the book is the same on every platform.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool percent(int p) { return below(100) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

  private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------------------
// The story's material.

const std::vector<std::vector<std::string>> kPeople = {
    {"Tobias", "Tobias", "Tobias Wren", "the apprentice", "young Wren"},  // 0
    {"Master Crane", "Master Crane", "Ansel Crane", "the old binder"},    // 1
    {"Mistress Vane", "Hester Vane", "the librarian", "Mistress Vane"},   // 2
    {"Jory Pell", "the clerk", "Pell"},                                   // 3
    {"Silas Marrow", "Marrow", "the man from Cinder Lane"},               // 4
    {"Ida", "Ida Fenn", "Ida"},                                           // 5
    {"Captain Roke", "Roke", "the warden of the gate"},                   // 6
    {"the Widow Askew", "Mother Askew"},                                  // 7
    {"Garrick", "old Garrick", "the ferryman"},                           // 8
};

struct Theme {
    const char* place;
    const char* object;
    std::array<int, 3> cast;
    std::vector<std::string> opening;  // the chapter's first paragraphs
};

// The opening paragraphs carry the planted phrases; they always make it into
// their chapter, whatever the layout.
std::vector<Theme> themes() {
    const std::string quire = glue("quire of vellum");
    return {
        {"the bindery on Tanners Row",
         "the sewing frame",
         {0, 1, 5},
         {"Tobias Wren came to Tanners Row in the last week of winter, when the " +
              glue("bells of Saint Brannoc") +
              " were still rung by hand and the river still smelled of the tanneries. He had "
              "a bundle of clothes, a letter from the parish, and no idea at all of what a "
              "bookbinder did.",
          "Master Ansel Crane read the letter twice, folded it into four, and used it to mark "
          "his place in a ledger. Then he showed the boy the sewing frame, the press, the glue "
          "pot and the knives, and told him that he would touch none of them for a year."}},
        {"the bindery",
         "the sealed letter",
         {0, 1, 3},
         {"The letter arrived on a wet morning at the end of the month, carried by a clerk who "
          "would not give his name. It was sealed with a blot of dark red wax, and the wax bore "
          "no mark at all. Under the wax lay a single " +
          quire +
          ", folded small, and a note in a careful hand that asked Master Crane to make it "
          "whole again."}},
        {"the house on Tanners Row",
         "the attic door",
         {0, 5, 7},
         {"The house on Tanners Row was older than the bindery beneath it, and it leaned a "
          "little towards the river, as if it wanted to hear what was said on the water. "
          "Tobias slept in the attic under the slates, and on clear nights he could see the "
          "dark shoulder of the archive of Saint Brannoc above the roofs."}},
        {"the workroom",
         "the amber folio",
         {0, 1, 2},
         {"The folio came out of its wrappings on the first warm day of spring. Its boards "
          "were covered not in leather but in thin plates of amber, fitted edge to edge like "
          "the scales of a fish, and when Master Crane held it to the window the light came "
          "through it the colour of strong tea."}},
        {"the counting room",
         "the ledger",
         {3, 0, 4},
         {"Jory Pell kept the accounts of the archive in a narrow room at the top of a narrow "
          "stair, and he kept them in a hand so small and so regular that it looked printed. "
          "He did not like visitors. He liked apprentices even less."}},
        {"the ferry landing",
         "the lantern",
         {0, 5, 8},
         {"There was no bridge below the river gate after dark, only Garrick and his ferry, "
          "and Garrick charged double after the watch was set. Tobias paid him with the last "
          "coins he had and sat in the bow with the folio wrapped against his chest, listening "
          "to the oars."}},
        {"the archive of Saint Brannoc",
         "the second folio",
         {2, 0, 1},
         {"Mistress Vane unlocked the case with two keys, one from her belt and one from a "
          "chain about her neck. Inside lay a second folio, bound in the same amber plates as "
          "the first, but thinner, as if it had been starved. The second folio was short by "
          "one " +
          quire + ", and anyone who could count could see it."}},
        {"the marshes",
         "the map",
         {0, 5, 6},
         {"The map had been drawn on the back of an old indenture, and whoever drew it had "
          "known the marshes well. Every causeway was marked, every sluice and every drowned "
          "church, and in the far corner someone had drawn a small amber star where no "
          "village stood."}},
        {"the reading room",
         "the catalogue",
         {2, 3, 0},
         {"Hester Vane had served the archive for twenty years and had never once doubted a "
          "catalogue. Now she sat with three of them open in front of her, and they disagreed "
          "with one another about a book that, according to the oldest, had never existed."}},
        {"the salt store on the Old Quay",
         "the vellum",
         {0, 4, 5},
         {"The salt store on the Old Quay had been empty for a generation, but the walls still "
          "sweated brine in wet weather. Salt had got into the " +
          quire +
          " and left white blooms along the margins, and Ida said at once that it had been "
          "kept near the sea."}},
        {"the winter fair",
         "the painted stall",
         {0, 5, 4},
         {"The winter fair came to the frozen meadows below the town in the week before the "
          "solstice, with its painted stalls and its roasting chestnuts and its men who "
          "swallowed fire. Among the sellers of ribbons and almanacs there was a man with a "
          "tray of old books, and one of them had amber boards."}},
        {"the clerks' gallery",
         "the day book",
         {3, 2, 6},
         {"Jory Pell had seen it from " + glue("Hollin Bridge") +
          ", he said, a little after the watch was set: a lantern moving in the upper windows "
          "of the archive, where no lantern had any business to be. He had told no one for a "
          "week, and he was sorry for it now."}},
        {"the river gate",
         "the iron key",
         {6, 0, 1},
         {"The river gate was older than the walls it pierced, a low arch of black stone with "
          "an iron grille that was lowered every night at midnight. Captain Roke had kept it "
          "for eleven years, and in all that time he had never once let a boat through after "
          "the bell."}},
        {"the counting room",
         "the bill of sale",
         {3, 4, 1},
         {"The bill of sale was three lines long and it had taken three men to forge it. Jory "
          "Pell laid it on the counting table beside the true entry in the ledger, and for a "
          "long while nobody in the room said anything at all."}},
        {"the long gallery",
         "the glass cabinet",
         {2, 0, 4},
         {"At the end of the long gallery stood a cabinet of old green glass, its panes so "
          "thick and so uneven that whatever lay inside seemed to swim. The archive kept its "
          "rarest things there, and the key had been lost, Mistress Vane said, since before "
          "her time."}},
        {"the stacks",
         "the shuttered lantern",
         {0, 5, 2},
         {"They went into the stacks after the archive had closed, each with a shuttered "
          "lantern and a ball of twine. The shelves rose into the dark on either side, and the "
          "air smelled of leather and mice and something sharper, like resin."}},
        {"the bindery",
         "the missing quire",
         {1, 0, 2},
         {"The missing quire had been cut out with a hot knife, so close to the sewing that "
          "the thread had scorched. Master Crane measured the gap with his dividers and said "
          "that it had held a " +
          quire + " no larger than a hand, eight leaves, perhaps ten."}},
        {"the rooms on Cinder Lane",
         "the forged leaf",
         {4, 0, 3},
         {"Silas Marrow kept two rooms on Cinder Lane, one for living in and one for work, and "
          "he kept the second as clean as a surgeon's table. His pens were laid out by size. "
          "His inks were labelled in a hand that could have passed for anyone's, and often "
          "had."}},
        {"the north road",
         "the carrier's cart",
         {0, 5, 1},
         {"The north road left the city by the horse gate and went straight as a rule across "
          "the flat country for a day and a half. Tobias and Ida walked beside the carrier's "
          "cart, because it was cheaper than riding, and took turns to carry the folio."}},
        {"the archive of Saint Brannoc",
         "the fire",
         {2, 0, 6},
         {"The fire began in the cellars of the archive a little before dawn, and by the time "
          "the alarm was rung the east wing was alight from end to end. The smoke could be "
          "seen from the north road, a long brown smear across the morning."}},
        {"the ruined east wing",
         "the amber folio",
         {0, 2, 1},
         {"In the ashes of the east wing, among the melted lead of the windows, the amber "
          "boards of the folio lay unharmed. The heat had softened them and they had closed "
          "over the leaves like a fist, and inside them, caught as a fly is caught, was the "
          "missing leaf."}},
        {"the bindery",
         "the last gathering",
         {0, 1, 5},
         {"Master Crane sewed the last gathering himself, though his hands shook and his eyes "
          "were poor, because he said that a binder should finish what his apprentice began. "
          "When it was done Tobias laid the " +
          quire + " back where it belonged and drew the thread tight."}},
        {"Tanners Row",
         "the amber folio",
         {0, 5, 2},
         {"On the last day of the year the amber folio went back to the archive of Saint "
          "Brannoc, to a new case in a new room, and Mistress Vane wrote its name in a new "
          "catalogue in her own hand. Tobias watched her do it and found that he did not mind "
          "letting it go."}},
    };
}

const std::vector<std::string> kNarrative = {
    "{A} turned the leaves of {O} one at a time, as if each might break under a careless thumb.",
    "The light in {P} was thin and amber, and it made the old paper look warm enough to touch.",
    "{A} had not slept well since the letter came, and it showed in every crooked stitch.",
    "Outside, {W} pressed against the windows, and nobody in {P} looked up.",
    "Nobody would speak of the amber folio after dark, not even {A}.",
    "{A} laid {O} on the bench and waited for {B} to say something.",
    "It was a small fault, a smear of paste along the spine, but {A} saw it at once.",
    "The smell of hide glue and lamp oil hung over {P} like a second roof.",
    "{A} counted the gatherings twice and came to a different number each time.",
    "{B} watched from the doorway with folded arms and said nothing for a long while.",
    "{T}, {A} went back to {P} alone.",
    "There was amber dust on the cuffs of {A}, fine as pollen, and it would not brush away.",
    "{A} had begun to think of the folio as a living thing, patient and a little sly.",
    "The clock on the stair struck the hour, and {B} started as if struck too.",
    "Every binder on Tanners Row knew the story, and every binder told it differently.",
    "{A} ran a thumb along the fore-edge and felt the places where the leaves had been "
    "disturbed.",
    "Someone had been in {P} before them; the dust on the floor said so plainly.",
    "The amber boards caught the lamplight and held it, the way honey holds a spoon.",
    "{B} made a note in a small grey book and put it away before {A} could read it.",
    "It would have been easy to lie, and {A} was surprised to find it impossible.",
    "{T}, the streets were quiet, and the only sound was {S}.",
    "{A} did not trust {B}, but there was no one else to trust.",
    "The paper was older than the binding, and the binding was older than anyone living.",
    "Far off, the bells began to ring for evening, one church after another.",
    "{A} wrapped {O} in a square of linen and tied the cord twice.",
    "The work went slowly, and {A} was glad of it.",
    "{B} had a way of asking questions that made silence feel like an answer.",
    "In the amber light every crease in the vellum looked like a road on a map.",
    "{A} remembered an old saying of the trade: that a book is only as honest as its sewing.",
    "The fire had burned low, and neither of them moved to feed it.",
    "{A} held the leaf up to the window and saw the ghost of an older hand beneath the ink.",
    "There were too many questions and not enough candles.",
    "{B} laughed, but it was not a comfortable sound.",
    "By the time {A} looked up, the light over {P} had gone from gold to grey.",
    "A cart rattled past outside, and the glass in the door shook in its frame.",
    "{A} had learned to read a binding the way other people read a face.",
    "The folio smelled of resin and old smoke, like a church after a fire.",
    "Somewhere in {P} a shutter banged, and {B} went to close it.",
    "{A} wrote the date at the top of a clean page and then sat looking at it.",
    "The thread was linen, waxed by hand, and it had been cut, not broken.",
    "{B} leaned closer, and the lamp threw both their shadows across {O}.",
    "No one had asked {A} to keep the secret, which somehow made it heavier.",
    "The gold on the spine had worn away where a thousand hands had held it.",
    "Rain dripped from the eaves in a slow and patient rhythm.",
    "{A} knew the look of amber well enough to know that this was something stranger.",
    "The corners of {O} were bruised, as if it had been dropped on stone.",
    "{B} had brought bread and a little cheese, and they ate without speaking.",
    "It was the kind of quiet that made a person listen for footsteps.",
    "{A} lifted the lid of the press and let the boards breathe.",
    "Nothing in {P} was quite where it had been the day before.",
    "The ink had a reddish cast, like rust, or like amber held against the sun.",
    "They argued about it until the candle guttered, and then they argued in the dark.",
    "{B} said that old books are like old dogs, and bite only when they are frightened.",
    "{A} felt the weight of the folio settle into both hands, heavier than it looked.",
    "A cold draught came under the door and stirred the loose leaves on the bench.",
    "{A} began to sew again, slowly, keeping the tension even.",
    "The street outside smelled of tan bark and river mud.",
    "Every page of {O} seemed to hold its breath.",
    "{B} tapped the cover with one finger, twice, the way a doctor taps a chest.",
    "{A} did not know then how much would depend on that one small choice.",
    "The amber glow of the lamp made the room seem smaller and safer than it was.",
    "Dust rose from the shelves and hung in the light like a fine gold smoke.",
    "{A} set down the bone folder with great care, as if it might go off.",
    "There was a name written in the gutter, so faint that only {A} could read it.",
    "Someone was singing in the next street, badly and with great feeling.",
    "The boards had warped a little in the damp, and the clasps no longer met.",
    "{B} glanced at the window, then at the door, then at {A}.",
    "It was past midnight before anyone thought to eat.",
    "{A} kept the key on a string and touched it often, as if to make sure of it.",
    "The sound of {S} came up from the street below.",
    "{A} had promised to be careful, and meant it, and was not.",
    "Not a single leaf of {O} was what it claimed to be.",
    "The archive had stood for three hundred years and looked as if it expected to stand for "
    "three hundred more.",
    "{B} turned up the collar of a worn coat and went out into {W}.",
    "The amber folio lay closed on the table between them like a sleeping cat.",
    "{A} wiped both hands on an apron before touching {O}.",
    "Half the city seemed to know something, and the other half seemed to be lying about it.",
    "{A} copied the line of verse onto a scrap of paper and put it away.",
    "A sound like a book falling came from somewhere above them.",
    "{B} was already gone when {A} turned around.",
    "The candle flame leaned towards the door, though the door was shut.",
    "{A} had never seen {B} so still.",
    "The paste had dried in ridges, the work of someone in a hurry.",
    "{T}, word came from {P} that something had been moved.",
    "The river was high, brown and fast, and carried whole trees past the quays.",
    "{A} tried to remember who had last held {O}, and could not.",
    "There was no sign of a struggle, which was somehow worse.",
    "The binder's knife lay where it had been dropped, its edge turned towards the wall.",
    "{A} began to understand that the folio had been waiting for someone patient.",
    "{B} spoke of the folio the way sailors speak of the sea, with respect and some dislike.",
};

const std::vector<std::string> kWeather = {
    "the rain",         "a wet grey fog",         "the first snow",
    "a hard east wind", "the mist off the river", "a thin cold drizzle",
    "the long dusk",
};
const std::vector<std::string> kTimes = {
    "That evening",   "Before dawn",      "Late in the afternoon", "On the third night",
    "At first light", "Some hours later", "Towards midnight",      "Next morning",
};
const std::vector<std::string> kSounds = {
    "the river against the piers", "a dog barking near the tannery",
    "the watchman's rattle",       "rain in the gutters",
    "a cart on the cobbles",       "the press creaking as it settled",
};

const std::vector<std::string> kQuotes = {
    "We should not have opened it.",
    "Who else knows about the folio?",
    "The wax was broken before it ever reached us.",
    "Bring the lamp closer.",
    "That is not the same hand as the first leaf.",
    "Amber keeps what it is given.",
    "The river gate closes at midnight, and it does not open for anyone.",
    "Read it to me again, slowly.",
    "I have seen this binding before.",
    "You are asking the wrong question.",
    "How long has it been missing?",
    "Leave it where it is.",
    "Nobody buys a book like this. They inherit it, or they steal it.",
    "It is only paper and thread.",
    "Then why are your hands shaking?",
    "I will not lie for you.",
    "Look at the sewing. Look at it properly.",
    "There is a page here that was never meant to be read.",
    "Where did you find it?",
    "We have until the morning, no longer.",
    "Put it in the press and let it rest.",
    "Do you trust the clerk?",
    "I trust nobody who writes that neatly.",
    "It is a good forgery. That is what frightens me.",
    "Say nothing to the librarian.",
    "The archive keeps its own secrets.",
    "What is written in amber cannot be scraped away.",
    "Come away from the window.",
    "I heard someone on the stair.",
    "You are late.",
    "I know what I saw.",
    "It was never ours to keep.",
    "Is it finished?",
    "Not yet. Not nearly.",
    "The boards are good oak, but the leather is new.",
    "Hold the candle still!",
    "There is salt in the margins.",
    "Then someone carried it across the marshes.",
    "Why would anyone want an empty book?",
    "It is not empty. Look again.",
    "We could burn it, and be done.",
    "No. Never that.",
    "How many people have held this, do you think?",
    "More than have read it.",
    "You sound like the old man.",
    "Somebody has to.",
    "Go home, and say your prayers, and forget you ever saw it.",
    "Tell me about the second folio.",
    "There were always two. Everyone forgets that.",
    "Quiet! Listen.",
    "It smells of smoke.",
    "Whose name is that in the gutter?",
    "The ledger does not agree with you.",
    "Ledgers can be mistaken. So can clerks.",
    "I will need more thread, and more light.",
    "Are you afraid of it?",
    "A little. That is only sense.",
    "Let me see your hands.",
    "Open it at the middle.",
};

const std::vector<std::string> kSayTags = {
    "said {A}", "{A} said", "{A} said quietly", "{A} answered", "said {A} at last", "{A} murmured",
};
const std::vector<std::string> kAskTags = {"asked {A}", "{A} asked", "{A} wanted to know"};
const std::vector<std::string> kCryTags = {"cried {A}", "{A} said sharply"};

const std::vector<std::string> kShortFillers = {
    "Nobody spoke.",
    "It was late.",
    "The lamp hissed.",
    "Nothing moved.",
    "The rain went on.",
    "They waited.",
    "It was enough.",
    "The fire settled.",
    "Somewhere a door closed.",
    "The bells were silent.",
    "Then it was quiet again.",
    "No one answered.",
};

// ---------------------------------------------------------------------------
// Sources of blocks: each hands out the next paragraph or heading, laid out for
// a given width, and a supply of sentences for closing a region exactly.

class BlockSource {
  public:
    virtual ~BlockSource() = default;
    virtual Lines next(int width) = 0;  // empty: nothing more
    virtual std::vector<std::string> fillers() = 0;
    // Fillers are sentences of one closing paragraph by default; list-like
    // regions close with whole entries instead, each laid out by this.
    virtual std::optional<Lines> fillerBlock(const std::string&, int) { return std::nullopt; }
};

class ProseSource : public BlockSource {
  public:
    ProseSource(const Theme& theme, std::uint64_t seed) : theme_(theme), rng_(seed) {}

    Lines next(int width) override {
        if (opening_ < theme_.opening.size()) return wrap(theme_.opening[opening_++], width);
        const int kind = rng_.below(100);
        if (kind < 2) return {centred("*   *   *")};
        if (kind < 38) return wrap(dialogue(), width);
        if (kind < 46) return wrap(sentence(), width);
        std::string para = sentence();
        const int more = 1 + rng_.below(4);
        for (int i = 0; i < more; ++i) para += " " + sentence();
        return wrap(para, width);
    }

    std::vector<std::string> fillers() override {
        std::vector<std::string> out;
        for (int i = 0; i < 120; ++i) out.push_back(sentence());
        out.insert(out.end(), kShortFillers.begin(), kShortFillers.end());
        return out;
    }

  private:
    std::string person(int who) { return rng_.pick(kPeople[static_cast<std::size_t>(who)]); }

    std::string fill(const std::string& pattern, int a, int b) {
        std::string s = pattern;
        s = replaceAll(s, "{A}", person(a));
        s = replaceAll(s, "{B}", person(b));
        s = replaceAll(s, "{P}", theme_.place);
        s = replaceAll(s, "{O}", theme_.object);
        s = replaceAll(s, "{W}", rng_.pick(kWeather));
        s = replaceAll(s, "{T}", rng_.pick(kTimes));
        s = replaceAll(s, "{S}", rng_.pick(kSounds));
        return upperFirst(s);
    }

    std::pair<int, int> pair() {
        const int a = theme_.cast[static_cast<std::size_t>(rng_.below(3))];
        int b = a;
        while (b == a) b = theme_.cast[static_cast<std::size_t>(rng_.below(3))];
        return {a, b};
    }

    std::string sentence() {
        const auto [a, b] = pair();
        return fill(rng_.pick(kNarrative), a, b);
    }

    std::string dialogue() {
        const auto [a, b] = pair();
        std::string quote = rng_.pick(kQuotes);
        const char end = quote.back();
        const auto& tags = end == '?' ? kAskTags : end == '!' ? kCryTags : kSayTags;
        std::string tag = replaceAll(rng_.pick(tags), "{A}", person(a));
        switch (rng_.below(4)) {
            case 0:
                return "\"" + quote + "\"";
            case 1:
                return sentence() + " \"" + quote + "\"";
            default: {
                if (end == '.') quote.back() = ',';
                std::string s = "\"" + quote + "\" " + tag + ".";
                if (rng_.percent(40)) s += " " + fill(rng_.pick(kNarrative), b, a);
                return s;
            }
        }
    }

    const Theme& theme_;
    Rng rng_;
    std::size_t opening_ = 0;
};

// A fixed run of blocks, then as many more as the generator makes, then
// entries held back for closing the region exactly.
class ListSource : public BlockSource {
  public:
    struct Block {
        enum Kind { Wrap, Fixed, Heading, Indented } kind;
        std::string text;
    };
    using Generator = std::function<std::optional<Block>()>;

    ListSource(std::vector<Block> blocks, Generator more, std::vector<std::string> closers)
        : blocks_(std::move(blocks)), more_(std::move(more)), closers_(std::move(closers)) {}

    Lines next(int width) override {
        if (at_ < blocks_.size()) return layout(blocks_[at_++], width);
        if (more_) {
            if (auto b = more_()) return layout(*b, width);
        }
        return {};
    }

    std::vector<std::string> fillers() override { return closers_; }

    std::optional<Lines> fillerBlock(const std::string& text, int width) override {
        return layout({Block::Indented, text}, width);
    }

    static Lines layout(const Block& b, int width) {
        switch (b.kind) {
            case Block::Wrap:
                return wrap(b.text, width);
            case Block::Fixed:
                return {b.text};
            case Block::Heading:
                return {"", centred(b.text)};
            case Block::Indented:
                break;
        }
        return indentLines(wrap(b.text, std::min(width, kProseWidth - 6) - 6), 6);
    }

  private:
    std::vector<Block> blocks_;
    Generator more_;
    std::vector<std::string> closers_;
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------
// Filling a region of pages.

// Lays the head and then the source's blocks out one after another, one blank
// line between blocks, into exactly `lineCount` lines that hold `chars` shown
// characters in all (blank lines hold none; so the region's byte count is
// chars + 2 * lineCount).
//
// Without a closing line the fit is loose: it stops before the first block
// that would overshoot, and leaves the rest blank -- the way a chapter ends
// part-way down its last page. It fails only if the lines run out first
// (the text is too thin for the width).
//
// `reserve` keeps that many lines free at the end of a loose fit.
//
// With a closing line the fit is exact: after the blocks, filler sentences
// make one last paragraph as long as they can (or filler entries follow as
// blocks of their own), and the closing line's indent takes up the final few
// characters.
std::optional<Lines> fitRegion(const Lines& head, BlockSource& src, int width, int lineCount,
                               long chars, const std::string* closing, int reserve = 0) {
    Lines out = head;
    long used = charsOf(out);
    const auto room = static_cast<std::size_t>(lineCount);
    const std::size_t tail = closing ? 4 : static_cast<std::size_t>(reserve);
    const long minFlex = closing ? static_cast<long>(closing->size()) + 30 : 0;
    bool ranOut = false;
    for (;;) {
        Lines block = src.next(width);
        if (block.empty()) {
            ranOut = true;
            break;
        }
        const bool separate = !out.empty() && !out.back().empty();
        const std::size_t add = (separate ? 1 : 0) + block.size();
        if (out.size() + add + tail > room) {
            ranOut = true;
            break;
        }
        if (used + charsOf(block) > chars - minFlex) break;
        if (separate) out.push_back("");
        used += charsOf(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    if (!closing) {
        if (ranOut || used > chars) return std::nullopt;
        out.resize(room);
        return out;
    }
    std::string para;
    Lines paraLines;
    for (const auto& s : src.fillers()) {
        if (auto entry = src.fillerBlock(s, width)) {
            if (out.size() + 1 + entry->size() + 2 > room) continue;
            if (used + charsOf(*entry) > chars - minFlex) continue;
            out.push_back("");
            used += charsOf(*entry);
            out.insert(out.end(), entry->begin(), entry->end());
            continue;
        }
        const std::string trial = para.empty() ? s : para + " " + s;
        Lines lines = wrap(trial, width);
        if (out.size() + 1 + lines.size() + 2 > room) continue;
        if (used + charsOf(lines) > chars - minFlex) continue;
        para = trial;
        paraLines = std::move(lines);
    }
    // The filler paragraph is laid out once, after every filler has been tried.
    if (!paraLines.empty()) {
        out.push_back("");
        used += charsOf(paraLines);
        out.insert(out.end(), paraLines.begin(), paraLines.end());
    }
    // The closing line should sit about the middle of the page; a fit that
    // leaves it far to the right is refused, and the caller tries another width.
    const long flex = chars - used;
    const long indent = flex - static_cast<long>(closing->size());
    // At most 48 blanks, and never so many that the closing line would pass column 78.
    const long maxIndent = std::min<long>(48, kProseWidth - static_cast<long>(closing->size()));
    // Also refused when the blank and the closing line no longer fit within lineCount.
    if (indent < 0 || indent > maxIndent || out.size() + 2 > room) return std::nullopt;
    out.push_back("");
    out.push_back(std::string(static_cast<std::size_t>(indent), ' ') + *closing);
    // The blank lines after the closing line hold no characters, so the region's bytes stay at
    // chars + 2 * lineCount.
    out.resize(room);
    return out;
}

// The number follows the mark byte as plain decimal, with no padding, so the line's length grows
// with the number of digits.
std::string pageMarkLine(int page) {
    return std::string(kMarkIndent, ' ') + static_cast<char>(kPageMark) + std::to_string(page);
}

// Example: pages 11..17 each take 38 + 1 + 2 + 2 = 43 bytes, 301 in all; pages 195..208 each take
// 44, 616 in all; pages 1..6 each take 42, 252 in all.
long markBytes(int firstPage, int lastPage) {
    long n = 0;
    for (int p = firstPage; p <= lastPage; ++p) n += static_cast<long>(pageMarkLine(p).size()) + 2;
    return n;
}

// Cuts body lines into pages of 59 and closes each with its page mark.
Lines paginate(const Lines& body, int firstPage) {
    // A mark follows every 59th body line and takes the next page number. Lines past the last
    // multiple of 59 get no mark, so callers pad their regions to whole pages first.
    Lines out;
    int page = firstPage;
    for (std::size_t i = 0; i < body.size(); ++i) {
        out.push_back(body[i]);
        if ((i + 1) % kBodyLines == 0) out.push_back(pageMarkLine(page++));
    }
    return out;
}

// Counts the blank lines at the end of the body. A body that is all blank gives its whole size.
std::size_t blankTail(const Lines& body) {
    std::size_t n = 0;
    while (n < body.size() && body[body.size() - 1 - n].empty()) ++n;
    return n;
}

// The widest measure (from `to` down to `from`) at which a list-like region
// fills its pages to within `maxTail` blank lines of the end; failing that,
// the narrowest measure that fits at all. Wider measures read better, but past
// a point they leave the region's last pages empty.
std::optional<Lines> widestFit(int from, int to, std::size_t maxTail,
                               const std::function<std::optional<Lines>(int)>& build) {
    // Keeps the last width that built at all, which is the narrowest that succeeded. Returns
    // nothing when no width in the range builds.
    std::optional<Lines> fallback;
    for (int width = to; width >= from; --width) {
        auto body = build(width);
        if (!body) continue;
        if (blankTail(*body) <= maxTail) return body;
        fallback = std::move(body);
    }
    return fallback;
}

// The mark byte is centred together with the title but takes no width in centred, so the title
// stands where an unmarked title would.
std::string chapterMarkLine(int row, const std::string& title) {
    const std::string marked = std::string(1, static_cast<char>(kChapterMarkBase + row)) + title;
    return centred(marked);
}

// Indexed by chapter number minus one. Only entries for chapters 1..23 are read.
const std::array<const char*, 24> kNumberWords = {
    "ONE",      "TWO",      "THREE",      "FOUR",       "FIVE",         "SIX",
    "SEVEN",    "EIGHT",    "NINE",       "TEN",        "ELEVEN",       "TWELVE",
    "THIRTEEN", "FOURTEEN", "FIFTEEN",    "SIXTEEN",    "SEVENTEEN",    "EIGHTEEN",
    "NINETEEN", "TWENTY",   "TWENTY-ONE", "TWENTY-TWO", "TWENTY-THREE", "TWENTY-FOUR",
};

// Greedy subtraction, with 40, 9 and 4 as subtractive pairs: 14 gives X then IV, "XIV", and 19
// gives X then IX, "XIX". Values up to 89 come out right, which covers the 23 chapters.
std::string roman(int n) {
    static const std::array<std::pair<int, const char*>, 7> parts = {{
        {50, "L"},
        {40, "XL"},
        {10, "X"},
        {9, "IX"},
        {5, "V"},
        {4, "IV"},
        {1, "I"},
    }};
    std::string s;
    for (const auto& [value, text] : parts) {
        while (n >= value) {
            s += text;
            n -= value;
        }
    }
    return s;
}

// Keeps the first letter of each blank-separated word and lowers the rest: "THE BINDER'S
// APPRENTICE" becomes "The Binder's Apprentice". "TWENTY-ONE" becomes "Twenty-one", because only a
// blank starts a word.
std::string titleCase(const std::string& upper) {
    std::string s;
    bool start = true;
    for (char c : upper) {
        if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
        start = (c == ' ');
        s += c;
    }
    return s;
}

// ---------------------------------------------------------------------------
// The regions of the book file.

struct Book {
    // Padded by padOpening so that its bytes end on the byte just before kContentsOffset.
    Lines opening;      // offset 1 up to the contents
    Lines front;        // contents and foreword, pages 11..17
    Lines text;         // chapters, pages 1..194
    Lines references;   // pages 195..208
    Lines index;        // pages 209..
    int narrowest = 0;  // prose widths the chapters were laid out at
    int widest = 0;
    // Slot 0 stays empty. Slots 1..194 each hold a text page's 59 lines without the mark, filled
    // by buildText for the index to search.
    std::vector<Lines> pageBodies;  // [page] -> the page's lines, for the index
};

// Builds the unpaginated title page, notice, dedication, epigraph and reading note. Each paragraph
// wraps at 70 and is followed by a blank line. "Wexcombe Press" is planted here, where checkBook
// requires it to lie before the contents.
Lines buildOpening() {
    Lines l;
    auto para = [&](const std::string& text) {
        Lines w = wrap(text, 70);
        l.insert(l.end(), w.begin(), w.end());
        l.push_back("");
    };
    l.push_back("");
    l.push_back(centred("THE AMBER FOLIO"));
    l.push_back("");
    l.push_back(centred("a novel in twenty-three chapters,"));
    l.push_back(centred("with references and an index"));
    l.push_back("");
    l.push_back("");
    l.push_back("THE AMBER FOLIO");
    l.push_back("");
    para(
        "This sample edition was written and set to accompany the reader that shows it. It "
        "may be copied freely together with the reader, provided that it is copied whole and "
        "unaltered, so that every page keeps its number and every chapter its place.");
    para(
        "The persons, places, trades and books in this story are invented. Any likeness to a "
        "real archive, a real bindery or a real binder, living or dead, is a coincidence "
        "that the author would be glad to hear about.");
    para("Set in the house style of the " + glue("Wexcombe Press") +
         ": sixty lines to the page, the page number at the foot, each chapter on a new "
         "page, the references and the index at the back.");
    l.push_back("");
    l.push_back(centred("For everyone who has ever mended a book"));
    l.push_back(centred("rather than buy a new one."));
    l.push_back("");
    l.push_back("");
    l.push_back(centred("Amber keeps what falls into it:"));
    l.push_back(centred("the wing, the dust, the hour."));
    l.push_back(centred("-- a saying of the binders of Tanners Row"));
    l.push_back("");
    l.push_back("");
    para(
        "A NOTE ON READING. The text begins with the first chapter on the first page. Each "
        "printed page of this edition has sixty lines, and the last line of every page "
        "carries the page number, so that the reader can always tell where in the printed "
        "book a line stands. The table of contents that follows gives the page on which "
        "every chapter begins; the references give notes on each chapter, the books the "
        "story draws on, and a glossary of the binder's trade; the index gives the pages on "
        "which the persons, places and things of the story appear.");
    para(
        "The reader keeps a bookmark for each person who reads, so that a reader who leaves "
        "in the middle of a chapter may come back to the same line another day. Nothing in "
        "the book itself is changed by reading it, which is more than can be said for most "
        "books, and for the amber folio in particular.");
    return l;
}

// The blank lines that pad the opening out to the contents offset go at its
// end, where the title pages give way to the contents.
bool padOpening(Lines& opening) {
    // Counts the bytes still needed to reach offset 2157, the last byte before the contents.
    long gap = (kContentsOffset - 1) - bytesOf(opening);
    // Fails when the title pages alone already run past the contents offset; main then stops
    // without writing anything.
    if (gap < 0) return false;
    // Each blank line adds 2 bytes, so an odd gap is first made even by one extra blank before the
    // centred title. A gap of 7 becomes that blank and three blank lines.
    if (gap % 2 != 0) {
        opening[1].insert(0, " ");  // nudges the centred title by one column
        --gap;
    }
    opening.insert(opening.end(), static_cast<std::size_t>(gap / 2), "");
    return true;
}

// One synopsis per chapter, in kChapters order, shown under its contents row.
const std::array<const char*, 23> kSynopses = {
    "In which Tobias Wren comes to Tanners Row and is shown the tools he may not touch.",
    "In which a letter arrives under plain wax and asks for a book to be made whole.",
    "In which the house above the bindery keeps its own counsel.",
    "In which the folio is unwrapped and proves to be bound in amber.",
    "In which Jory Pell keeps the accounts and an apprentice is not welcome.",
    "In which the river is crossed by night and the ferryman asks no questions.",
    "In which there prove to be two folios, and the second is short.",
    "In which an old indenture shows the way across the marshes.",
    "In which three catalogues disagree about a book that never existed.",
    "In which salt tells where the vellum has been.",
    "In which a tray of old books is found among the ribbons and almanacs.",
    "In which a clerk confesses what he saw from a bridge.",
    "In which the river gate is opened after the bell.",
    "In which a bill of sale is laid beside the ledger.",
    "In which the glass cabinet is opened without its key.",
    "In which lanterns go into the stacks after closing time.",
    "In which the gap in the sewing is measured and found to be a hand wide.",
    "In which the rooms on Cinder Lane are searched.",
    "In which the folio travels north on a carrier's cart.",
    "In which the east wing of the archive burns.",
    "In which the ashes give back what amber kept.",
    "In which the last gathering is sewn.",
    "In which the folio goes home and is closed.",
};

// Pads with dots to 68 bytes, then with blanks, so that the page number ends at column 74. For "7"
// the line reaches 68 with dots and 72 with blanks, and a blank plus the digit make 74; "209" also
// ends at 74. Left text of 67 bytes or more gets no dots.
std::string leaderLine(const std::string& left, const std::string& page) {
    std::string s = left + " ";
    while (static_cast<int>(s.size()) < 68) s += '.';
    while (static_cast<int>(s.size() + 1 + page.size()) < 74) s += ' ';
    s += ' ';
    s += page;
    return s;
}

// Builds one row per chapter (a right-aligned numeral, the title, a dot leader and the start
// page), then the synopsis, then a blank line.
Lines contentsPage() {
    // The CONTENTS heading is the first line, which checkBook looks for on the line at
    // kContentsOffset.
    Lines l = {centred("CONTENTS"), ""};
    for (int k = 1; k <= 23; ++k) {
        // Numeral and point right-aligned in 7 bytes: "XIV." gets three blanks, so the titles line
        // up.
        const std::string numeral = rightAligned(roman(k) + ".", 7);
        l.push_back(
            leaderLine(numeral + "  " + kChapters[static_cast<std::size_t>(k - 1)].title,
                       std::to_string(kChapters[static_cast<std::size_t>(k - 1)].startPage)));
        // Wrapped at 56 and indented 10, so every synopsis line stays within 66 columns.
        Lines syn = indentLines(wrap(kSynopses[static_cast<std::size_t>(k - 1)], 56), 10);
        l.insert(l.end(), syn.begin(), syn.end());
        l.push_back("");
    }
    // The references and index rows use the same leader layout, with their titles indented nine
    // blanks in place of a numeral.
    l.push_back(
        leaderLine("         " + std::string(kReferencesTitle), std::to_string(kReferencesPage)));
    l.push_back(leaderLine("         INDEX", std::to_string(kIndexPage)));
    return l;
}

// Twenty-four sentences, which buildFront joins three at a time into eight paragraphs.
std::vector<std::string> tradeSentences() {
    return {
        "A book is made of gatherings, and a gathering is made of sheets folded once or more "
        "and nested one inside another.",
        "The sewing frame holds the cords taut while the binder passes the needle in and out "
        "along the fold.",
        "Paste is made from wheat flour and water, and every binder has a private opinion "
        "about how long to cook it.",
        "Hide glue is kept warm in a double pot, and it smells exactly as bad as its name "
        "suggests.",
        "The bone folder is the binder's oldest tool, and many binders keep the one they were "
        "given as apprentices for the rest of their lives.",
        "Boards were once made of oak and beech; later binders used pasteboard, built up from "
        "waste sheets of printing.",
        "Vellum is calfskin, soaked and scraped and stretched until it is thin enough to write "
        "on and strong enough to outlast the writer.",
        "A good binding opens flat and closes firmly, and it does not complain about either.",
        "The fore-edge is the edge opposite the spine, and it is where the reader's thumb does "
        "its damage.",
        "Gold leaf is laid on with a tool heated just enough to make it stick, and not so much "
        "that it scorches the leather.",
        "Endpapers hide the joins, and a good deal else besides.",
        "A press is only a pair of flat plates and a screw, but a binder without one is a cook "
        "without a fire.",
        "Leather is pared thin at the edges so that it turns neatly over the boards.",
        "Headbands are sewn at the head and tail of the spine, partly for strength and partly "
        "for show.",
        "A binder learns to read the sewing of an old book the way a mason reads the courses "
        "of a wall.",
        "Every repair leaves a trace, and an honest binder leaves it where the next binder can "
        "find it.",
        "Amber was never a common covering for books; it is brittle, heavy and very hard to "
        "fit.",
        "The plates of an amber binding are cut and polished one by one and set into a frame "
        "of thin brass.",
        "Damp is the enemy of paper and of vellum alike, and salt is the ally of damp.",
        "Apprentices in the old trade served seven years, and spent the first of them sweeping.",
        "Thread for sewing is linen, drawn across a cake of beeswax so that it runs smoothly "
        "and holds its knots.",
        "A kettle stitch links each gathering to the one before it at the head and the tail.",
        "Old binders judged leather by smell as much as by touch, and were seldom wrong.",
        "The spine of a book is rounded with a hammer and backed in a press, so that it keeps "
        "its shape for a century.",
    };
}

// Entries of the archive's catalogue, made from parts. Each entry is used once,
// so that a long list never repeats itself.
class Catalogue {
  public:
    // The seed fixes every entry of this catalogue, given the same order of calls.
    explicit Catalogue(std::uint64_t seed) : rng_(seed) {}

    // An entry of the catalogue kept before the fire.
    std::string shelfEntry() {
        // A shelf entry is a kind, a hand, a binding, a state and a shelf. fresh redraws until the
        // whole string is new.
        return fresh([&] {
            return pick(kKinds) + ", " + pick(kHands) + ", " + pick(kBindings) + "; " +
                   pick(kStates) + ". " + pick(kShelves) + ".";
        });
    }
    // An entry of the list made as books were carried out of the fire.
    std::string rescueEntry() {
        // A rescue entry is a kind, a binding, a state after the fire and who carried it out.
        return fresh([&] {
            return pick(kKinds) + ", " + pick(kBindings) + ". " + pick(kAfterFire) + ". " +
                   pick(kCarriers) + ".";
        });
    }
    // Only 27 kinds times 10 bindings can be made, 270 entries, and they share the used set with
    // the longer shapes.
    std::string shortEntry() {
        return fresh([&] { return pick(kKinds) + ", " + pick(kBindings) + "."; });
    }

  private:
    std::string pick(const std::vector<std::string>& v) { return rng_.pick(v); }
    // Draws until the entry is not already in the used set. The set spans all three shapes of this
    // catalogue. The loop only ends when a new entry comes up, so callers must ask for fewer
    // entries than a shape can make.
    std::string fresh(const std::function<std::string()>& make) {
        for (;;) {
            std::string e = make();
            if (used_.insert(e).second) return e;
        }
    }

    inline static const std::vector<std::string> kKinds = {
        "A psalter",
        "A book of hours",
        "A herbal",
        "An almanac for a year long past",
        "A book of accounts",
        "A register of the river gate",
        "A treatise on the tides",
        "A chronicle of the city",
        "A gradual",
        "A book of sermons",
        "A book of maps of the marshes",
        "A grammar",
        "A book of songs",
        "A bestiary",
        "A book of recipes for inks",
        "A lapidary",
        "The rules of the binders' guild",
        "A missal",
        "A commonplace book",
        "A book of hymns",
        "A roll of the parish",
        "A book of tides and moons",
        "A word-book of the marsh tongue",
        "A cookery book",
        "A life of the Saint",
        "A book of letters",
        "A herbal with painted leaves",
    };
    inline static const std::vector<std::string> kHands = {
        "on vellum",
        "on paper",
        "on paper and vellum mixed",
        "in a clerk's hand",
        "in two hands",
        "printed, with notes in ink",
        "in a fine round hand",
        "in a hurried hand",
    };
    inline static const std::vector<std::string> kBindings = {
        "bound in brown calf over oak boards",
        "in limp vellum",
        "in red goatskin over pasteboard",
        "in plain sheepskin",
        "in boards covered with a leaf of an older book",
        "in black goatskin, gilt",
        "in green cloth, much faded",
        "in white pigskin over beech boards",
        "in stiff paper covers",
        "in blue goatskin with silver clasps",
    };
    inline static const std::vector<std::string> kStates = {
        "clasps wanting",
        "the spine cracked",
        "some leaves stained by water",
        "the first gathering loose",
        "the sewing sound",
        "a few leaves cut out",
        "much thumbed at the fore-edge",
        "in good order",
        "the boards wormed",
        "the last leaf torn",
        "the headbands gone",
        "the pastedowns lifting",
    };
    inline static const std::vector<std::string> kShelves = {
        "East wing, the first press",
        "East wing, the Saint's case",
        "Long gallery, under the window",
        "Reading room, the locked shelf",
        "Stacks, the north aisle",
        "Stacks, the lower floor by the stair",
        "Clerks' gallery",
        "East wing, the high shelf over the door",
    };
    inline static const std::vector<std::string> kAfterFire = {
        "Smoke-stained but whole",
        "The boards scorched",
        "Wet from the pumps and drying",
        "Unharmed",
        "The spine charred",
        "Leaves stuck together by the heat",
        "The clasps fused shut",
        "Sound, though it smells of smoke",
    };
    inline static const std::vector<std::string> kCarriers = {
        "Carried down by Tobias Wren",
        "Carried down by Ida Fenn",
        "Carried down by a porter",
        "Carried down by Captain Roke",
        "Carried down by two boys from Tanners Row",
        "Found on the stair",
        "Thrown from a window and caught",
        "Brought out by Mistress Vane",
    };

    Rng rng_;
    // Every entry handed out so far by this catalogue.
    std::set<std::string> used_;
};

// Pads the contents with blank lines up to whole 59-line pages, rounding up: 100 lines would
// become 118.
Lines contentsPages() {
    Lines contents = contentsPage();
    // The contents fill whole pages; the foreword starts on a new one.
    const std::size_t pages = (contents.size() + kBodyLines - 1) / kBodyLines;
    contents.resize(pages * kBodyLines);
    return contents;
}

// The front pages from the contents to the start of the text, unpaginated.
std::optional<Lines> buildFront(int width) {
    using B = ListSource::Block;
    // The foreword, the persons, the places and the trade note come first, in this order, ahead of
    // any catalogue entry.
    std::vector<B> blocks = {
        {B::Heading, "FOREWORD"},
        {B::Wrap,
         "THE AMBER FOLIO is the story of a book, and of the people who made it, lost it, "
         "forged it and in the end set it free. It begins in a bindery on Tanners Row, in a "
         "city that is never named, and it ends there too, a year and a good many miles later."},
        {B::Wrap,
         "Its hero is an apprentice who cannot at first tell calf from goat, and who learns "
         "his trade while the trade's oldest secret comes apart in his hands. Around him stand "
         "a master binder who says less than he knows, a librarian who has never doubted a "
         "catalogue until now, a clerk with a beautiful hand, and a man on Cinder Lane whose "
         "hand is more beautiful still."},
        {B::Wrap,
         "The book is divided into twenty-three chapters. They are printed here page for page "
         "as in the first edition, so that the page numbers in the table of contents, in the "
         "references and in the index all agree. Each page carries its number at the foot."},
        {B::Wrap,
         "Readers who know the binder's trade will forgive a few liberties. Readers who do not "
         "will find a short glossary of its words among the references at the back of the "
         "book, together with notes on each chapter and a list of the books that the story "
         "borrows from."},
        {B::Wrap,
         "A word on amber. The folio of the title is bound not in leather but in plates of "
         "amber, which is to say in the resin of trees that fell before there were any people "
         "to watch them fall. Amber keeps what drops into it. The binders of Tanners Row had a "
         "saying about that, and it runs through the story like a thread through a gathering."},
        {B::Heading, "THE PERSONS OF THE STORY"},
        {B::Indented,
         "TOBIAS WREN, apprentice to the bindery on Tanners Row. He is quick, stubborn and "
         "honest, and he has a better eye for a binding than he yet knows."},
        {B::Indented,
         "ANSEL CRANE, master binder, his master. He has bound books for the archive for forty "
         "years and has opinions about paste that he will share with anyone."},
        {B::Indented,
         "IDA FENN, daughter of a paper-maker, his friend. She can tell where a sheet was made "
         "by holding it to the light, and she is not afraid of anyone."},
        {B::Indented,
         "HESTER VANE, librarian of the archive of Saint Brannoc. Her catalogues are the pride "
         "of the archive, and she has never had cause to doubt them."},
        {B::Indented,
         "JORY PELL, clerk of the archive accounts, who writes a hand so neat it looks printed "
         "and who sees more from his window than he admits."},
        {B::Indented,
         "SILAS MARROW, of Cinder Lane, a maker of copies, whose hand can pass for anyone's."},
        {B::Indented,
         "CAPTAIN ROKE, warden of the river gate, who keeps the rules of the gate "
         "as other men keep the rules of a church."},
        {B::Indented, "GARRICK, a ferryman, who asks no questions and charges double after dark."},
        {B::Indented, "THE WIDOW ASKEW, who keeps the house on Tanners Row and its attic."},
        {B::Heading, "THE CITY OF THE STORY"},
        {B::Indented,
         "TANNERS ROW. A street of tanneries and binderies on the east bank, where the river "
         "runs brown. The bindery of Ansel Crane stands at its upper end, under the house of "
         "the Widow Askew."},
        {B::Indented,
         "THE ARCHIVE OF SAINT BRANNOC. A library and record house on the hill above the town, "
         "with an east wing for manuscripts, a long gallery, a reading room and three floors "
         "of stacks."},
        {B::Indented,
         "CINDER LANE. A crooked lane behind the glassworks, where the air smells of ash and "
         "nobody asks a neighbour's trade."},
        {B::Indented,
         "THE RIVER GATE. The arch where the river passes under the city wall. Its grille is "
         "lowered at midnight and raised at dawn."},
        {B::Indented,
         "THE OLD QUAY. The abandoned wharf below the salt store, where the tide still comes in "
         "twice a day and nobody lands anything worth the landing."},
        {B::Indented,
         "THE MARSHES. Flat wet country to the south and east, crossed by causeways that only "
         "the marsh people know, and by one old map."},
        {B::Indented,
         "THE NORTH ROAD. The straight road across the flat country to the northern towns, a "
         "day and a half by the carrier's cart."},
        {B::Indented,
         "THE FERRY. Garrick's boat, which crosses below the river gate at any hour for double "
         "the day fare."},
        {B::Heading, "A NOTE ON THE TRADE"},
    };
    const auto trade = tradeSentences();
    // Groups the trade sentences three at a time; a shorter last group would be joined as it
    // stands.
    for (std::size_t i = 0; i < trade.size(); i += 3) {
        std::string para = trade[i];
        for (std::size_t j = i + 1; j < std::min(trade.size(), i + 3); ++j) para += " " + trade[j];
        blocks.push_back({B::Wrap, para});
    }
    blocks.push_back({B::Heading, "FROM THE OLD CATALOGUE OF THE EAST WING"});
    blocks.push_back({B::Wrap,
                      "The entries below are copied from the catalogue that Hester Vane kept "
                      "before the fire, in the order in which she wrote them. They are given as "
                      "a taste of the archive in which most of the story is set."});
    // Fixed seed. The 40 short closers are drawn before any shelf entry, so the shelf entries
    // depend on them through the shared generator and the shared used set.
    Catalogue catalogue(0xCA7A);
    std::vector<std::string> closers;
    for (int i = 0; i < 40; ++i) closers.push_back(catalogue.shortEntry());
    ListSource src(
        blocks,
        [&]() -> std::optional<B> {
            // This generator never ends, so the region's room, not the source, stops the shelf
            // entries.
            return B{B::Indented, catalogue.shelfEntry()};
        },
        closers);

    // The contents start page 11; the rest of the seven front pages goes to the foreword and its
    // lists.
    Lines body = contentsPages();
    const int pages = kFrontLastPage - kFrontFirstPage + 1;
    // Counts the lines left for the foreword after the contents pages, out of 7 * 59 = 413.
    const int lines = pages * kBodyLines - static_cast<int>(body.size());
    // The region runs from the contents offset through the LF at kTextStart + 1, which is 19081 -
    // 2158 + 1 = 16924 bytes. From that come off the 301 bytes of the seven mark lines and the
    // contents already placed.
    const long bytes = (kTextStart + 1) - kContentsOffset + 1 -
                       markBytes(kFrontFirstPage, kFrontLastPage) - bytesOf(body);
    const std::string closing = "*   *   *";
    // fitRegion counts characters, so two bytes of line end for each remaining line are taken off
    // first.
    auto rest = fitRegion({}, src, width, lines, bytes - 2L * lines, &closing);
    if (!rest) return std::nullopt;
    body.insert(body.end(), rest->begin(), rest->end());
    return body;
}

// Returns five lines: a blank, the chapter number in words, a blank, the marked title and a blank.
// The mark is the fourth line of the chapter's first page, so it stands on the page kChapters
// names.
Lines chapterHead(int k) {
    return {"", centred("CHAPTER " + std::string(kNumberWords[static_cast<std::size_t>(k - 1)])),
            "", chapterMarkLine(k, kChapters[static_cast<std::size_t>(k - 1)].title), ""};
}

// Lays the 23 chapters out. Each chapter fills its pages; where it ends
// part-way down its last page the rest of that page stays blank. The byte
// count is steered towards an even spread across the 194 pages: each chapter
// takes the narrowest width at which its text reaches its share, which fills
// its pages best. The last chapter is fitted exactly, so that the references
// begin at their offset.
std::optional<Lines> buildText(std::vector<Lines>* pageBodies, int* narrowest, int* widest) {
    // The themes are indexed by chapter number minus one and must outlive each ProseSource built
    // from them below.
    const auto allThemes = themes();
    // Counts every byte from the text's first line to the last byte before the references: 468852
    // - 19082 + 1 = 449771.
    const long total = (kReferencesOffset - 1) - (kTextStart + 2) + 1;  // pages 1..194
    Lines body;
    long done = 0;
    *narrowest = kProseWidth;
    *widest = 0;
    for (int k = 1; k <= 23; ++k) {
        const int first = kChapters[static_cast<std::size_t>(k - 1)].startPage;
        const int last = lastPageOf(k);
        // Counts the body lines of the chapter's pages, marks excluded: chapter 1's pages 1..6
        // give 354.
        const int lines = (last - first + 1) * kBodyLines;
        const long marks = markBytes(first, last);
        // The byte share through the chapter's last page, rounded. Chapter 1 ends on page 6 and
        // aims at 449771 * 6 / 194, about 13910 bytes.
        const long target =
            k < 23 ? std::lround(static_cast<double>(total) * last / kTextPages) : total;
        // The characters left once earlier chapters, this chapter's marks and its line ends are
        // taken off. Chapter 1 gets 13910 - 0 - 252 - 708 = 12950.
        const long chars = target - done - marks - 2L * lines;
        const std::string theEnd = "THE END";
        // Keeps between 6 and 16 blank lines at the foot: chapter 1 keeps 6 + 7 % 11 = 13, and
        // chapter 2 keeps 6 + 14 % 11 = 9.
        const int reserve = 6 + (k * 7) % 11;  // chapters end at varied depths on their last page
        std::optional<Lines> chapter;
        // Tries widths narrowest first. Narrow prose needs more lines for the same characters, so
        // the first width whose text reaches its share before the lines run out fills the pages
        // most fully.
        for (int width = 50; width <= kProseWidth && !chapter; ++width) {
            // Each try builds a fresh source with the chapter's fixed seed, so every width lays
            // out the same run of paragraphs.
            ProseSource src(allThemes[static_cast<std::size_t>(k - 1)],
                            0xA3B3E0ull * 131 + static_cast<std::uint64_t>(k));
            // Only chapter 23 gets an exact fit, closing with THE END on the last byte before the
            // references.
            chapter = fitRegion(chapterHead(k), src, width, lines, chars,
                                k == 23 ? &theEnd : nullptr, reserve);
            if (chapter) {
                *narrowest = std::min(*narrowest, width);
                *widest = std::max(*widest, width);
            }
        }
        // One chapter that fits at no width from 50 to 78 fails the whole text.
        if (!chapter) return std::nullopt;
        // Adds the bytes the chapter really uses, its padding included, so a chapter that falls
        // short of its share passes the difference to the next chapter's target.
        done += bytesOf(*chapter) + marks;
        body.insert(body.end(), chapter->begin(), chapter->end());
    }
    if (pageBodies) {
        // Cuts the unmarked body into 59-line pages again, page p going to slot p, for the index
        // to search.
        pageBodies->assign(kTextPages + 1, {});
        for (std::size_t i = 0; i < body.size(); ++i)
            (*pageBodies)[i / kBodyLines + 1].push_back(body[i]);
    }
    return paginate(body, 1);
}

// A chapter's note: the title remark, then a few others chosen for the chapter.
std::string chapterNote(const Theme& t, const std::string& title, Rng& rng) {
    // Uses the first name form of the theme's first two cast members.
    const std::string who = kPeople[static_cast<std::size_t>(t.cast[0])][0];
    const std::string other = kPeople[static_cast<std::size_t>(t.cast[1])][0];
    const std::string place = t.place;
    const std::string object = t.object;
    std::vector<std::string> remarks = {
        "The setting, " + place +
            ", is drawn from the old quarter of the city as it stood "
            "before the new embankment was built.",
        "On " + object + ", compare the accounts given among the sources below.",
        "Readers have often asked whether " + who +
            " is drawn from life; every binder has "
            "known someone like " +
            who + ".",
        "The exchange between " + who + " and " + other +
            " follows an old pattern of the "
            "trade, in which one asks and the other must find the answer alone.",
        "The weather of the chapter is taken from the almanac for a hard year.",
        "In the first edition this chapter was a little longer; the passage that was cut "
        "concerned " +
            object + " and added nothing that a reader needs.",
        "Every method of binding described here could be carried out in a real workshop, "
        "though no real workshop would choose to.",
        upperFirst(place) +
            " is described from memory rather than from any map, and its "
            "distances are the distances of a story.",
        other + " says less in this chapter than in any other, and the silence is deliberate.",
        "The sayings of the trade quoted here are true to its spirit, if not to any one "
        "workshop.",
        "Several readers have written to say that " + object +
            " could not have survived what "
            "happens to it; the author can only answer that it did.",
        "The light in this chapter is lamplight and candlelight throughout; the story keeps "
        "no clocks that can be trusted after dark.",
    };
    // The note opens with the title remark; the loop below adds 2 to 4 more.
    std::string note =
        "The chapter's title, " + titleCase(title) + ", echoes a phrase from its own pages.";
    const int count = 2 + rng.below(3);
    for (int i = 0; i < count && !remarks.empty(); ++i) {
        // Each remark is drawn from those left and then removed, so no remark repeats within one
        // note.
        const auto at = static_cast<std::size_t>(rng.below(static_cast<int>(remarks.size())));
        note += " " + remarks[at];
        remarks.erase(remarks.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return note;
}

// The references from their heading to the index, unpaginated.
std::optional<Lines> buildReferences(int width) {
    using B = ListSource::Block;
    // Only the themes' cast, place and object are read here, for the chapter notes.
    const auto allThemes = themes();
    std::vector<B> blocks = {
        {B::Wrap,
         "These notes are meant for readers who want to know more about the trade, the city "
         "and the books behind the story. They follow the order of the chapters; then come "
         "the sources, a short glossary of the binder's trade, and the list of the books that "
         "were carried out of the east wing on the night of the fire."},
        {B::Heading, "NOTES ON THE CHAPTERS"},
    };
    // One generator serves all 23 notes, so each note's remarks depend on the draws of the notes
    // before it.
    Rng rng(0x5EF5);
    for (int k = 1; k <= 23; ++k) {
        const auto& row = kChapters[static_cast<std::size_t>(k - 1)];
        // One unwrapped line per chapter, giving the chapter's number, title and start page.
        blocks.push_back(
            {B::Fixed, "Chapter " + titleCase(kNumberWords[static_cast<std::size_t>(k - 1)]) +
                           ", " + row.title + ", page " + std::to_string(row.startPage) + "."});
        blocks.push_back(
            {B::Indented, chapterNote(allThemes[static_cast<std::size_t>(k - 1)], row.title, rng)});
    }
    blocks.push_back({B::Heading, "SOURCES AND FURTHER READING"});
    const std::vector<std::string> sources = {
        "Askew, Margery. The Binder's Year. Northgate: printed for the author.",
        "Brannoc Archive. A Catalogue of the Manuscripts in the East Wing. Privately printed.",
        "Crane, Ansel. Notes on the Repair of Old Bindings. Manuscript, Tanners Row.",
        "Fenn, Walter. Of Paper and Its Making. Northgate: Lanthorn House.",
        "Garth, Nell. Forgers and Their Hands. Northgate: Lanthorn House.",
        "Hale, Osric. A " + glue("Treatise on Sewing Frames") +
            ", with Some Remarks on Cords. Northgate: Lanthorn House.",
        "Lisle, Mark. Amber and Its Uses in the Decorative Arts. Lanthorn House.",
        "Orme, Theodora. Salt, Damp and the Keeping of Records. Northgate.",
        "Pell, Jory. Rules for Clerks. Saint Brannoc.",
        "Quill, Barnaby. The Winter Fairs of the North Country. Northgate.",
        "Roke, Edmund. The River and Its Gates. Northgate: Harbour Office.",
        "Stowe, Agnes. Lanterns, Lamps and Candles in Libraries. Saint Brannoc.",
        "The Marsh Roads, with a Map. Printed at the sign of the Heron.",
        "Thorne, Ivo. On Fires in Archives, and How They Begin. Northgate.",
        "Vane, Hester. The Order of the Stacks. Saint Brannoc.",
        "Wick, Perrin. The Apprentice's Companion. Lanthorn House.",
    };
    // Each source is an indented entry of its own; the sewing-frame treatise is glued so that it
    // stays on one line.
    for (const auto& e : sources) blocks.push_back({B::Indented, e});
    blocks.push_back({B::Heading, "A GLOSSARY OF THE BINDER'S TRADE"});
    std::vector<std::string> glossary = {
        "amber: the hardened resin of ancient trees; as a covering for books, a rarity.",
        "backing: shaping the spine over a rounded edge so that the book keeps its form.",
        "bands: the ridges across the spine where the cords lie.",
        "blind tooling: a pattern pressed into leather without gold.",
        "board: the stiff cover of a book, of wood or pasteboard, before it is covered.",
        "bone folder: a flat blade of bone for folding and creasing paper.",
        "calf: leather from the hide of a calf, smooth and easily tooled.",
        "clasp: a metal catch that holds the boards shut.",
        "collation: the counting of the gatherings and leaves of a book.",
        "cords: the thongs or strings across which the gatherings are sewn.",
        "deckle: the rough untrimmed edge of handmade paper.",
        "endpapers: the leaves at front and back that join the book to its cover.",
        "fillet: a wheel tool for gilding straight lines.",
        "finishing: the decoration of a book after it is covered.",
        "folio: a sheet folded once, giving two leaves; also a book made of such sheets.",
        "fore-edge: the edge of the leaves opposite the spine.",
        "gathering: a group of folded sheets sewn together through the fold.",
        "goatskin: leather of the goat, strong and with a fine grain.",
        "guard: a narrow strip on which a single leaf is hung.",
        "gutter: the inner margin of a page, where it meets the fold.",
        "headband: the small band sewn at the head and tail of the spine.",
        "hinge: the joint where the board meets the spine.",
        "kettle stitch: the stitch that links one gathering to the next.",
        "leaf: one piece of paper or vellum in a book, with a page on each side.",
        "paring knife: a knife for thinning leather at its edges.",
        "pastedown: the half of an endpaper that is pasted to the board.",
        "plough: a tool for trimming the edges of a book held in the press.",
        "press: a frame with a screw for holding a book under even pressure.",
        "quire: a gathering, most often of four sheets folded once.",
        "sewing frame: the frame that holds the cords upright while a book is sewn.",
        "signature: a letter at the foot of a gathering's first leaf, to keep the order.",
        "spine: the back of a book, where the gatherings are sewn.",
        "tail: the foot of a book.",
        "tooling: decoration made with heated tools.",
        "vellum: calfskin prepared for writing, stronger than any paper.",
        "waste: spoiled printed sheets, used to make boards and linings.",
        "wax: beeswax, drawn over sewing thread, and used for seals.",
    };
    for (const auto& e : glossary) blocks.push_back({B::Indented, e});
    blocks.push_back({B::Heading, "BOOKS CARRIED OUT OF THE EAST WING"});
    blocks.push_back({B::Wrap,
                      "On the night of the fire the books that could be saved were carried down "
                      "to the reading room and listed as they came, by whoever had a pen. The "
                      "list is given here as it was first made."});
    // A seed of its own, separate from the front matter's catalogue. The 40 short closers are
    // drawn first, as in buildFront.
    Catalogue catalogue(0xF1AE);
    std::vector<std::string> closers;
    for (int i = 0; i < 40; ++i) closers.push_back(catalogue.shortEntry());
    ListSource src(
        blocks,
        [&]() -> std::optional<B> {
            // This generator never ends, so rescue entries fill whatever room the fixed blocks
            // leave.
            return B{B::Indented, catalogue.rescueEntry()};
        },
        closers);

    // The region's first line is the marked heading itself, so that line starts at
    // kReferencesOffset, where checkBook looks for it.
    const Lines head = {chapterMarkLine(24, kReferencesTitle), ""};
    // Fourteen pages of 59 lines, 826 in all.
    const int lines = (kIndexPage - kReferencesPage) * kBodyLines;
    // 493504 - 468853 = 24651 bytes, less 616 for the fourteen mark lines, leaves 24035. Less 2 *
    // 826 for line ends, that leaves 22383 characters.
    const long bytes =
        kIndexOffset - kReferencesOffset - markBytes(kReferencesPage, kIndexPage - 1);
    const std::string closing = "*   *   *";
    return fitRegion(head, src, width, lines, bytes - 2L * lines, &closing);
}

struct IndexTerm {
    // The heading is printed as given, and its first letter, folded, decides where buildIndex puts
    // blank lines between groups.
    const char* heading;
    const char* probe;  // matched at the start of a word, letters a-z folded
};

// Kept in order of the headings' first letters, folded, because buildIndex adds a blank line each
// time that letter changes. Probes match at word starts only, so "sew" also finds "sewing", and
// "forge" finds "forged" and "forger's".
const std::vector<IndexTerm> kIndexTerms = {
    {"amber", "amber"},
    {"amber folio, the", "amber folio"},
    {"apprentice", "apprentice"},
    {"archive of Saint Brannoc", "archive"},
    {"Askew, the Widow", "Askew"},
    {"attic", "attic"},
    {"bells", "bells"},
    {"bill of sale", "bill of sale"},
    {"bindery", "bindery"},
    {"bone folder", "bone folder"},
    {"bread", "bread"},
    {"candles", "candle"},
    {"catalogue", "catalogue"},
    {"Cinder Lane", "Cinder Lane"},
    {"clerk", "clerk"},
    {"counting room", "counting room"},
    {"Crane, Ansel, master binder", "Crane"},
    {"dust", "dust"},
    {"east wing", "east wing"},
    {"Fenn, Ida", "Ida"},
    {"fire", "fire"},
    {"forgery", "forge"},
    {"Garrick, ferryman", "Garrick"},
    {"glass cabinet", "glass cabinet"},
    {"glue", "glue"},
    {"gold", "gold"},
    {"gutter", "gutter"},
    {"ink", "ink"},
    {"key", "key"},
    {"lamp", "lamp"},
    {"lantern", "lantern"},
    {"ledger", "ledger"},
    {"linen", "linen"},
    {"map", "map"},
    {"marshes", "marsh"},
    {"Marrow, Silas", "Marrow"},
    {"midnight", "midnight"},
    {"north road", "north road"},
    {"Old Quay", "Old Quay"},
    {"paste", "paste"},
    {"Pell, Jory, clerk", "Pell"},
    {"press", "press"},
    {"quire", "quire"},
    {"rain", "rain"},
    {"river", "river"},
    {"river gate", "river gate"},
    {"Roke, Captain", "Roke"},
    {"salt", "salt"},
    {"second folio, the", "second folio"},
    {"sewing", "sew"},
    {"sewing frame", "sewing frame"},
    {"stacks", "stacks"},
    {"Tanners Row", "Tanners Row"},
    {"thread", "thread"},
    {"Vane, Hester, librarian", "Vane"},
    {"vellum", "vellum"},
    {"wax", "wax"},
    {"winter fair", "winter fair"},
    {"Wren, Tobias, apprentice", "Tobias"},
};

// Maps a-z to upper case; every other byte passes unchanged.
char folded(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True if any line holds the probe at a position not preceded by a letter. The end of the match is
// not checked, so "ink" matches "inks" but not "blinked".
bool pageMentions(const Lines& page, const std::string& probe) {
    for (const auto& line : page) {
        for (std::size_t i = 0; i + probe.size() <= line.size(); ++i) {
            if (i > 0 && isLetter(line[i - 1])) continue;
            bool same = true;
            for (std::size_t j = 0; j < probe.size() && same; ++j)
                same = folded(line[i + j]) == folded(probe[j]);
            if (same) return true;
        }
    }
    return false;
}

// Runs of three or more pages collapse to a range, and runs of two are listed singly: {3, 4, 5, 9,
// 10, 12} gives "3-5, 9, 10, 12". Pages must come in rising order.
std::string pageList(const std::vector<int>& pages) {
    std::string s;
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(pages[i]);
        if (j >= i + 2) {
            s += '-';
            s += std::to_string(pages[j]);
        } else if (j == i + 1) {
            s += ", ";
            s += std::to_string(pages[j]);
        }
        i = j + 1;
    }
    return s;
}

// Lists for each term the text pages 1..194 that mention it; terms found nowhere are left out. The
// index has no fixed end: it takes as many pages from 209 as its entries need.
Lines buildIndex(const std::vector<Lines>& pageBodies) {
    Lines body = {centred("INDEX"), "",
                  "Numbers are the pages of this edition on which a name or a thing appears.", ""};
    char letter = 0;
    for (const auto& term : kIndexTerms) {
        std::vector<int> pages;
        for (int p = 1; p <= kTextPages; ++p) {
            if (pageMentions(pageBodies[static_cast<std::size_t>(p)], term.probe))
                pages.push_back(p);
        }
        if (pages.empty()) continue;
        const char first = folded(term.heading[0]);
        if (letter != 0 && first != letter) body.push_back("");
        letter = first;
        // Wrapped at 70, with continuation lines indented six blanks so they stand under the
        // heading.
        Lines entry = wrap(std::string(term.heading) + ", " + pageList(pages), 70);
        for (std::size_t i = 1; i < entry.size(); ++i) entry[i].insert(0, "      ");
        body.insert(body.end(), entry.begin(), entry.end());
    }
    // Pads to whole 59-line pages before the marks are added.
    const std::size_t pages = (body.size() + kBodyLines - 1) / kBodyLines;
    body.resize(pages * kBodyLines);
    return paginate(body, kIndexPage);
}

// ---------------------------------------------------------------------------
// Checks on the finished bytes. They read the book the way the reader does and
// do not trust the builder's bookkeeping.

struct Checker {
    // A reference to the caller's bytes, which must outlive the checker.
    const std::string& bytes;
    std::vector<std::string> failures;

    void fail(const std::string& what) { failures.push_back(what); }

    // Offsets must lie within 1..size; the byte is read without a bounds check.
    unsigned char at(long offset) const {  // 1-based
        return static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset - 1)]);
    }

    // The line (without its CR LF) that begins at a 1-based offset.
    std::string lineAt(long offset) const {
        const auto start = static_cast<std::size_t>(offset - 1);
        // If no CR follows, the line runs to the end of the bytes.
        const auto end = bytes.find('\r', start);
        return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    // A line starts at offset 1 or right after a LF.
    bool lineStartsAt(long offset) const { return offset == 1 || at(offset - 1) == '\n'; }
};

struct LineInfo {
    long offset;  // 1-based offset of the line's first byte
    std::string text;
};

// Each step skips the CR and the byte after it, which checkBook has already required to be a LF.
// Offsets in the result are 1-based.
std::vector<LineInfo> splitLines(const std::string& bytes) {
    std::vector<LineInfo> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t cr = bytes.find('\r', start);
        if (cr == std::string::npos) cr = bytes.size();
        out.push_back({static_cast<long>(start) + 1, bytes.substr(start, cr - start)});
        start = cr + 2;
    }
    return out;
}

// Page number as the reader reads it: the digits among the four bytes that
// follow the mark byte, in order.
int markDigits(const std::string& bytes, std::size_t markIndex) {
    // Example: page 7's mark is followed by '7', CR, LF and the next line's first byte, so a next
    // line opening with '3' would read as 73. For page 195 the four bytes are '1', '9', '5' and
    // CR.
    int n = 0;
    bool any = false;
    for (std::size_t i = markIndex + 1; i <= markIndex + 4 && i < bytes.size(); ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9') {
            n = n * 10 + (bytes[i] - '0');
            any = true;
        }
    }
    return any ? n : -1;
}

// A mark line is at least 36 blanks, the mark byte and one to three digits, with nothing else.
// checkBook counts any other line holding the mark byte as malformed.
bool isMarkLine(const std::string& line, int* page) {
    const auto pos = line.find(static_cast<char>(kPageMark));
    if (pos == std::string::npos) return false;
    if (pos < static_cast<std::size_t>(kMinMarkBlanks)) return false;
    if (line.find_first_not_of(' ') != pos) return false;
    const std::string digits = line.substr(pos + 1);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *page = std::stoi(digits);
    return true;
}

// Starts at the 1-based offset from and counts overlapping matches too. A case-blind count
// compares both sides through folded.
long countOccurrences(const std::string& bytes, const std::string& what, bool caseBlind,
                      long from = 1) {
    long n = 0;
    for (std::size_t i = static_cast<std::size_t>(from - 1); i + what.size() <= bytes.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < what.size() && same; ++j) {
            same = caseBlind ? folded(bytes[i + j]) == folded(what[j]) : bytes[i + j] == what[j];
        }
        if (same) ++n;
    }
    return n;
}

// The most CR bytes that any stretch of one block's length holds, and where
// that stretch starts.
std::pair<int, long> mostLineEndsInABlock(const std::string& bytes) {
    // A two-pointer sweep over the CR positions: for each CR, j moves to the first CR at least
    // 20000 bytes later, so j - i counts the CRs in the window that starts there. Bytes without
    // any CR give 0 at offset 0.
    std::vector<long> crs;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') crs.push_back(static_cast<long>(i) + 1);
    }
    std::size_t worst = 0;
    long worstAt = 0;
    for (std::size_t i = 0, j = 0; i < crs.size(); ++i) {
        while (j < crs.size() && crs[j] < crs[i] + kBlockSize) ++j;
        if (j - i > worst) {
            worst = j - i;
            worstAt = crs[i];
        }
    }
    return {static_cast<int>(worst), worstAt};
}

// Returns every failure found; an empty list means the book holds. Byte-level faults end the check
// early, because the later steps rely on well-formed CR LF lines.
std::vector<std::string> checkBook(const std::string& bytes) {
    Checker c{bytes, {}};
    auto offsetText = [](long o) { return std::to_string(o); };

    // Bytes and line ends.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Printable ASCII, CR, LF, the chapter marks 128..151 and the page mark are accepted; any
        // other byte fails.
        const bool ok =
            (b >= 32 && b <= 126) || b == 13 || b == 10 || (b >= 128 && b <= 151) || b == kPageMark;
        if (!ok) {
            c.fail("forbidden byte " + std::to_string(b) + " at offset " +
                   offsetText(static_cast<long>(i) + 1));
            break;
        }
        if (b == 13 && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
            c.fail("CR without LF at offset " + offsetText(static_cast<long>(i) + 1));
            break;
        }
        if (b == 10 && (i == 0 || bytes[i - 1] != '\r')) {
            c.fail("LF without CR at offset " + offsetText(static_cast<long>(i) + 1));
            break;
        }
    }
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        c.fail("the file does not end with CR LF");
    // Stops here on any byte fault, before splitLines relies on CR LF pairs.
    if (!c.failures.empty()) return c.failures;

    const auto lines = splitLines(bytes);
    for (const auto& l : lines) {
        if (shownWidth(l.text) > kMaxShown)
            c.fail("line at offset " + offsetText(l.offset) + " is wider than 80");
        if (!l.text.empty() && l.text[0] >= '0' && l.text[0] <= '9') {
            // A page mark reads up to three bytes past its digits; a line that
            // opened with a digit could lengthen the page number before it.
            c.fail("line at offset " + offsetText(l.offset) + " starts with a digit");
        }
    }

    // Line ends per reader block.
    const auto [worst, worstAt] = mostLineEndsInABlock(bytes);
    // Only the worst window is reported, not each window over the limit.
    if (worst > kMaxLineEnds) {
        c.fail(std::to_string(worst) + " line ends in the 20000 bytes from offset " +
               offsetText(worstAt));
    }

    // Landmarks.
    if (!c.lineStartsAt(kContentsOffset) ||
        c.lineAt(kContentsOffset).find("CONTENTS") == std::string::npos) {
        c.fail("the contents do not start at offset " + offsetText(kContentsOffset));
    }
    // The CR LF at kTextStart must end page 17's mark line.
    if (c.at(kTextStart) != '\r' || c.at(kTextStart + 1) != '\n') {
        c.fail("offset " + offsetText(kTextStart) + " is not the line end that opens the text");
    }
    if (!c.lineStartsAt(kReferencesOffset)) c.fail("the references do not start a line");
    if (!c.lineStartsAt(kIndexOffset) ||
        c.lineAt(kIndexOffset).find("INDEX") == std::string::npos) {
        c.fail("the index does not start at offset " + offsetText(kIndexOffset));
    }
    // The index screen reads 10000 bytes from kIndexOffset, so the file must reach at least that
    // far.
    if (static_cast<long>(bytes.size()) < kIndexOffset - 1 + kIndexReadLength) {
        c.fail("the index is shorter than the stretch the index screen reads");
    }

    // Pages. Before the contents there are no marks; from the contents to the
    // text the front pages 11..17; from the text on, pages 1, 2, 3, ...
    std::map<long, int> pageOfLine;  // line offset -> page the line stands on (text only)
    // Front pages and text pages have separate counters, while lineOnPage runs across both and
    // must be 0 where the text begins.
    int expectFront = kFrontFirstPage;
    int expectText = 1;
    int lineOnPage = 0;
    bool inText = false;
    for (const auto& l : lines) {
        const bool hasMark = l.text.find(static_cast<char>(kPageMark)) != std::string::npos;
        if (l.offset < kContentsOffset) {
            if (hasMark) c.fail("page mark before the contents at offset " + offsetText(l.offset));
            continue;
        }
        // The first line that starts past kTextStart is the first line of the text.
        if (!inText && l.offset > kTextStart) {
            inText = true;
            if (expectFront != kFrontLastPage + 1 || lineOnPage != 0) {
                c.fail("the front pages do not end exactly at the text start");
            }
            if (l.offset != kTextStart + 2)
                c.fail("the text's first line is not at offset " + offsetText(kTextStart + 2));
        }
        ++lineOnPage;
        int page = -1;
        const bool mark = isMarkLine(l.text, &page);
        if (hasMark && !mark) c.fail("malformed page mark at offset " + offsetText(l.offset));
        // Recorded before the mark is handled, so a mark line counts on the page it closes.
        if (inText) pageOfLine[l.offset] = expectText;
        // Every 60th line of a page must be its mark and carry the expected number.
        if (lineOnPage == kPageLines) {
            const int expect = inText ? expectText : expectFront;
            if (!mark || page != expect) {
                c.fail("line 60 of page " + std::to_string(expect) + " (offset " +
                       offsetText(l.offset) + ") is not its page mark");
            } else {
                const auto markIndex = static_cast<std::size_t>(l.offset - 1) +
                                       l.text.find(static_cast<char>(kPageMark));
                // Reads the number the way the reader does, with the bytes that follow it.
                if (markDigits(bytes, markIndex) != page) {
                    c.fail("page mark " + std::to_string(page) + " reads as another number");
                }
            }
            (inText ? expectText : expectFront)++;
            lineOnPage = 0;
        } else if (mark) {
            c.fail("page mark on line " + std::to_string(lineOnPage) + " at offset " +
                   offsetText(l.offset));
        }
        // Stops after more than 20 failures, because one misplaced line puts every later page out.
        if (!c.failures.empty() && c.failures.size() > 20) return c.failures;
    }
    if (lineOnPage != 0) c.fail("the last page is not complete");

    // Gives the page of the text line that contains the offset, found as the last recorded line
    // start at or before it. Offsets before the text give -1.
    auto pageAt = [&](long offset) {
        auto it = pageOfLine.upper_bound(offset);
        if (it == pageOfLine.begin()) return -1;
        return std::prev(it)->second;
    };

    // Chapter marks: each once, followed by its title, on its page.
    for (int row = 1; row <= 24; ++row) {
        const char mark = static_cast<char>(kChapterMarkBase + row);
        const std::string title =
            row <= 23 ? kChapters[static_cast<std::size_t>(row - 1)].title : kReferencesTitle;
        const int page =
            row <= 23 ? kChapters[static_cast<std::size_t>(row - 1)].startPage : kReferencesPage;
        // Each mark byte must occur exactly once in the whole file, front matter included.
        const auto pos = bytes.find(mark);
        if (pos == std::string::npos || bytes.find(mark, pos + 1) != std::string::npos) {
            c.fail("chapter mark " + std::to_string(row) + " is not there exactly once");
            continue;
        }
        if (bytes.compare(pos + 1, title.size(), title) != 0)
            c.fail("chapter mark " + std::to_string(row) + " is not followed by its title");
        const long offset = static_cast<long>(pos) + 1;
        if (pageAt(offset) != page) {
            c.fail("chapter mark " + std::to_string(row) + " is on page " +
                   std::to_string(pageAt(offset)) + ", not " + std::to_string(page));
        }
        if (row == 24) {
            // rfind gives the 0-based index of the LF before the mark; adding 1 gives the next
            // line's 0-based start, and adding 2 gives its 1-based offset.
            const auto lineStart = bytes.rfind('\n', pos) + 2;
            if (static_cast<long>(lineStart) != kReferencesOffset)
                c.fail("the references heading is not the line at offset " +
                       offsetText(kReferencesOffset));
        }
    }
    if (pageAt(kIndexOffset) != kIndexPage)
        c.fail("the index does not start on page " + std::to_string(kIndexPage));

    // Planted phrases.
    for (const auto& probe : kProbes) {
        // Probes with expected -1 are only reported by main.
        if (probe.expected < 0) continue;
        const long n = countOccurrences(bytes, probe.text, probe.caseBlind);
        if (n != probe.expected) {
            c.fail("\"" + std::string(probe.text) + "\" occurs " + std::to_string(n) +
                   " times, not " + std::to_string(probe.expected));
        }
    }
    // The phrase is 22 bytes long. It must start at or after kTextStart, and its last byte must
    // lie before kSearchStart - 36.
    const auto brannoc = bytes.find("bells of Saint Brannoc");
    if (brannoc == std::string::npos || static_cast<long>(brannoc) + 1 < kTextStart ||
        static_cast<long>(brannoc + 22) >= kSearchStart - 36) {
        c.fail("\"bells of Saint Brannoc\" is not in the stretch that only the go-tos read");
    }
    // Its first occurrence must start before the contents offset.
    if (bytes.find("Wexcombe Press") + 1 >= static_cast<std::size_t>(kContentsOffset)) {
        c.fail("\"Wexcombe Press\" is not in the title pages");
    }
    return c.failures;
}

// ---------------------------------------------------------------------------
// The other three files.

std::string box(unsigned char c, int n = 1) {
    // Repeats one byte n times. box(186) is a single frame byte.
    return std::string(static_cast<std::size_t>(n), static_cast<char>(c));
}

Lines titleScreen() {
    // Code page 437: double frame 201 205 187 / 186 / 204 185 / 200 188, shades 176 177 178.
    constexpr int inner = 70;
    // A four-blank left margin before each frame row.
    const std::string left = "    ";
    auto row = [&](const std::string& text) {
        // On the title screen every byte is one cell, box characters included.
        const int pad = (inner - static_cast<int>(text.size())) / 2;
        // Pads by bytes in the 70-byte interior; when the spare space is odd, the extra blank
        // lands on the right.
        std::string s = std::string(static_cast<std::size_t>(pad), ' ') + text;
        // Pads to 70, so every framed row is 4 + 1 + 70 + 1 = 76 bytes.
        s.resize(static_cast<std::size_t>(inner), ' ');
        return left + box(186) + s + box(186);
    };
    auto rawRow = [&](const std::string& inside) { return left + box(186) + inside + box(186); };
    // 6 + 6 + 46 + 6 + 6 = 70 bytes, exactly the interior width, so the band fills a row with no
    // padding.
    const std::string shadeBand =
        box(176, 6) + box(177, 6) + box(178, 46) + box(177, 6) + box(176, 6);
    Lines t;
    t.push_back("");
    t.push_back(left + box(201) + box(205, inner) + box(187));
    t.push_back(rawRow(shadeBand));
    t.push_back(row(""));
    t.push_back(row(box(218) + box(196, 33) + box(191)));
    t.push_back(row(box(179) + "                                 " + box(179)));
    t.push_back(row(box(179) + "  T H E   A M B E R   F O L I O  " + box(179)));
    t.push_back(row(box(179) + "                                 " + box(179)));
    t.push_back(row(box(192) + box(196, 33) + box(217)));
    t.push_back(row(""));
    t.push_back(row("a tale of the binder's trade"));
    t.push_back(row(""));
    t.push_back(left + box(204) + box(205, inner) + box(185));
    t.push_back(row(""));
    t.push_back(row("A novel in twenty-three chapters"));
    t.push_back(row("with references and an index"));
    t.push_back(row(""));
    t.push_back(row("Tanners Row  " + box(250) + "  Saint Brannoc  " + box(250) + "  the marshes"));
    t.push_back(row(""));
    t.push_back(rawRow(shadeBand));
    t.push_back(left + box(200) + box(205, inner) + box(188));
    t.push_back("");
    // Centred on 80 columns, the whole screen, not on the frame.
    t.push_back(centred("a reader's edition", 80));
    // The reader never shows a title file's last line.
    t.push_back(" ");
    return t;
}

// The same resize cuts any line longer than 29 bytes down to 29.
Lines viewerText(const std::vector<std::string>& raw) {
    Lines out;
    for (auto line : raw) {
        // Every line is padded to the window's width: the viewer does not clear
        // a row before writing, so a short line would leave the end of the
        // longer one it replaces.
        line.resize(static_cast<std::size_t>(kViewerWidth), ' ');
        out.push_back(line);
    }
    return out;
}

// Each line fits the 29-byte viewer width; checkSmallFile also limits the text to 105 lines.
Lines helpText() {
    return viewerText({
        " READING",
        " Space, Enter  next line",
        " Down arrow    next line",
        " Up arrow      line back",
        " PgDn          next screen",
        " PgUp          screen back",
        " End           page forward",
        " Home          page back",
        "",
        " The header shows chapter,",
        " page and line of the printed",
        " book. A page has 60 lines.",
        "",
        " SCREENS",
        " F1   this help",
        " F2   tools menu",
        " F3   table of contents",
        " F4   references",
        " F5   index",
        " F6   about the book",
        "",
        " Contents, references and",
        " index scroll forward with",
        " Space, Enter, Down or PgDn.",
        " Their own key or Esc goes",
        " back to the book.",
        "",
        " TOOLS MENU (F2)",
        " 1  exact match search",
        " 2  any match search",
        " 3  go to chapter number",
        " 4  go to page number",
        " 5  go to chapter name",
        " 6  go to word or phrase",
        " R  repeat last #6",
        " Esc or F2 closes the menu.",
        "",
        " A search lists every place",
        " a pattern occurs, by page",
        " and line, on the screen",
        " (S), in a file (F) or on",
        " the printer (P). Exact",
        " match minds capitals; any",
        " match does not.",
        "",
        " A go-to moves the book to",
        " the first place found.",
        " R goes on to the next one.",
        " Esc stops a long search.",
        "",
        " LEAVING",
        " Esc, Q  quit; you may save",
        "         a bookmark under",
        "         your name",
        " Alt+X   leave at once, no",
        "         bookmark",
        "",
        " Alt+M   hide or show the",
        "         key line at the",
        "         foot of the screen",
        "",
        " STARTING",
        " RTAF [MONO] [NS] [name]",
        " MONO  monochrome colours",
        " NS    no beeps; messages",
        "       are shown instead",
        " name  skip the name prompt",
        " RTAF /?  lists the options",
        "",
        " In this window: Up, Down,",
        " PgUp, PgDn; Esc or F1",
        " closes it.",
    });
}

// The page numbers written here match kTextPages, kReferencesPage and kIndexPage only as text;
// they are not derived from those constants.
Lines infoText() {
    return viewerText({
        " THE AMBER FOLIO",
        " A novel in twenty-three",
        " chapters, with references",
        " and an index.",
        "",
        " THE STORY",
        " Tobias Wren is apprenticed",
        " to Ansel Crane, bookbinder",
        " of Tanners Row. A letter",
        " under plain wax brings a",
        " book to be mended: a folio",
        " bound in plates of amber,",
        " one quire short. Between",
        " the archive of Saint",
        " Brannoc, the marshes and a",
        " forger's rooms on Cinder",
        " Lane, Tobias learns what",
        " the folio hides and what",
        " amber keeps.",
        "",
        " THE BOOK",
        " Chapters: 23, on pages",
        " 1 to 194.",
        " References: page 195.",
        " Index: page 209.",
        " Every page has 60 lines;",
        " the last line of a page",
        " carries its number.",
        "",
        " THE PROGRAM",
        " RTAF shows the book a line",
        " or a screen at a time. The",
        " header shows the chapter,",
        " the page and line of the",
        " printed book, and the",
        " time. The key line at the",
        " foot lists the function",
        " keys; F1 explains them.",
        "",
        " Your place is kept as a",
        " bookmark in TAFINI.DAT,",
        " under your name, when you",
        " quit with Esc or Q and",
        " answer yes. Start RTAF",
        " with your name to skip the",
        " name prompt; it offers to",
        " take you back to your",
        " bookmark.",
        "",
        " FILES",
        " taftxt.dat    the book",
        " taftitle.ovl  title screen",
        " tafhelp.txt   help (F1)",
        " tafinfo.txt   this text",
        " TAFINI.DAT    bookmarks",
        "",
        " This edition of the book",
        " is a sample written to go",
        " with the reader. Its",
        " persons and places are",
        " invented.",
    });
}

// Every line, the last included, ends with CR LF, which checkBook requires of the book file.
std::string joinCrLf(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// Binary mode writes the CR LF bytes unchanged. The result is the stream's state after the write.
bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Width is measured in bytes here, not shown width, so box characters count. Each byte below 32 or
// equal to 127 adds one failure.
std::vector<std::string> checkSmallFile(const std::string& name, const Lines& lines,
                                        std::size_t maxLines, int maxWidth) {
    std::vector<std::string> failures;
    if (lines.size() > maxLines)
        failures.push_back(name + " has " + std::to_string(lines.size()) + " lines");
    for (const auto& l : lines) {
        if (static_cast<int>(l.size()) > maxWidth)
            failures.push_back(name + ": line too wide: " + l);
        for (unsigned char ch : l) {
            if (ch < 32 || ch == 127) failures.push_back(name + ": control byte in: " + l);
        }
    }
    return failures;
}

}  // namespace

// With --check, only reads and checks a book file. Otherwise builds all four files, checks them
// all, and writes them only if every check passes. Exits 0 on success, 1 on a failed read, build,
// check or write, and 2 on a wrong argument count.
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--check") {
        // Checks an existing book file against the same landmarks.
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::cerr << "make_sample_book: cannot read " << argv[2] << "\n";
            return 1;
        }
        // Reads the whole file as bytes, with no line-end translation.
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const auto failures = checkBook(bytes);
        for (const auto& f : failures) std::cerr << "make_sample_book: " << f << "\n";
        if (failures.empty()) std::printf("make_sample_book: %s holds every landmark\n", argv[2]);
        return failures.empty() ? 0 : 1;
    }
    if (argc != 2) {
        std::cerr << "usage: make_sample_book OUTDIR\n"
                     "       make_sample_book --check BOOKFILE\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];

    Book book;
    // Padding must follow building, since it measures the finished title pages.
    book.opening = buildOpening();
    if (!padOpening(book.opening)) {
        std::cerr << "make_sample_book: the title pages run past the contents offset\n";
        return 1;
    }

    // Tries front matter widths from 72 down to 44, accepting the first whose region ends with at
    // most 20 blank lines.
    if (auto front = widestFit(44, 72, 20, buildFront))
        book.front = paginate(*front, kFrontFirstPage);
    // The text fills pageBodies as it goes, which the index needs later.
    if (auto text = buildText(&book.pageBodies, &book.narrowest, &book.widest))
        book.text = std::move(*text);
    // Tries reference widths from 72 down to 36, accepting at most 40 trailing blank lines.
    if (auto refs = widestFit(36, 72, 40, buildReferences))
        book.references = paginate(*refs, kReferencesPage);
    // Reports only the first region that failed, in file order.
    if (book.front.empty() || book.text.empty() || book.references.empty()) {
        std::cerr << "make_sample_book: could not fit the "
                  << (book.front.empty()  ? "front matter"
                      : book.text.empty() ? "chapters"
                                          : "references")
                  << " to their offsets\n";
        return 1;
    }
    // Built after the text, since it searches the text's pages.
    book.index = buildIndex(book.pageBodies);

    // The front matter's last line (a page mark) ends with the CR at the text
    // start, so the reader's first block opens with the line end before the
    // first line of chapter one, and that line is the first it shows.
    Lines all;
    // The regions go into the file in this order: title pages, front matter, text, references,
    // index.
    for (const Lines* part :
         {&book.opening, &book.front, &book.text, &book.references, &book.index}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    const std::string bytes = joinCrLf(all);

    // Small-file failures are added to the book's, so nothing is written if any of the four files
    // fails.
    auto failures = checkBook(bytes);
    const Lines title = titleScreen();
    const Lines help = helpText();
    const Lines info = infoText();
    for (auto& f : checkSmallFile("taftitle.ovl", title, 26, kMaxShown)) failures.push_back(f);
    for (auto& f : checkSmallFile("tafhelp.txt", help, kViewerMaxLines - 1, kViewerWidth))
        failures.push_back(f);
    for (auto& f : checkSmallFile("tafinfo.txt", info, kViewerMaxLines - 1, kViewerWidth))
        failures.push_back(f);
    if (!failures.empty()) {
        for (const auto& f : failures) std::cerr << "make_sample_book: " << f << "\n";
        return 1;
    }

    // Errors creating the directory are not reported here; a directory that cannot be written to
    // shows up as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"taftxt.dat", bytes},
        {"taftitle.ovl", joinCrLf(title)},
        {"tafhelp.txt", joinCrLf(help)},
        {"tafinfo.txt", joinCrLf(info)},
    };
    // Files are written in order, and the first failure stops the rest.
    for (const auto& [name, content] : files) {
        if (!writeFile(outDir / name, content)) {
            std::cerr << "make_sample_book: cannot write " << (outDir / name).string() << "\n";
            return 1;
        }
    }

    // The index is paginated into 60-line pages, so its size divided by 60 is its page count.
    const int lastPage = kIndexPage + static_cast<int>(book.index.size()) / kPageLines - 1;
    std::printf("make_sample_book: wrote %s\n", outDir.string().c_str());
    for (const auto& [name, content] : files)
        std::printf("  %-13s %8zu bytes\n", name.c_str(), content.size());
    std::printf("  pages: text 1-%d, references %d-%d, index %d-%d; front pages %d-%d\n",
                kTextPages, kReferencesPage, kIndexPage - 1, kIndexPage, lastPage, kFrontFirstPage,
                kFrontLastPage);
    std::printf(
        "  offsets: contents %ld, text %ld, references %ld, index %ld; prose widths %d-%d\n",
        kContentsOffset, kTextStart, kReferencesOffset, kIndexOffset, book.narrowest, book.widest);
    // The same measure checkBook applied, repeated here for the report.
    const auto [worst, worstAt] = mostLineEndsInABlock(bytes);
    std::printf(
        "  most line ends in any %ld bytes: %d (from offset %ld; the reader's limit is %d)\n",
        kBlockSize, worst, worstAt, kMaxLineEnds);
    // Prints the offset of each chapter mark's first occurrence, 1-based, beside the page it must
    // stand on.
    for (int row = 1; row <= 24; ++row) {
        const auto pos = bytes.find(static_cast<char>(kChapterMarkBase + row));
        std::printf(
            "  chapter mark %2d at offset %7zu, page %3d: %s\n", row, pos + 1,
            row <= 23 ? kChapters[static_cast<std::size_t>(row - 1)].startPage : kReferencesPage,
            row <= 23 ? kChapters[static_cast<std::size_t>(row - 1)].title : kReferencesTitle);
    }
    for (const auto& probe : kProbes) {
        const std::string what = probe.text;
        // The first case-sensitive match from kTextStart, reported as a 1-based offset; case-blind
        // probes report none.
        const auto first = probe.caseBlind ? std::string::npos : bytes.find(what, kTextStart - 1);
        std::printf(
            "  %-28s %s: %ld in file, %ld from the text start, %ld from the search start%s\n",
            ("\"" + what + "\"").c_str(), probe.caseBlind ? "any case" : "exact   ",
            countOccurrences(bytes, what, probe.caseBlind),
            countOccurrences(bytes, what, probe.caseBlind, kTextStart),
            countOccurrences(bytes, what, probe.caseBlind,
                             kSearchStart - static_cast<long>(what.size())),
            first == std::string::npos ? "" : (", first at " + std::to_string(first + 1)).c_str());
    }
    return 0;
}
