// The scene's groups with their habits, and the month-by-month draw of their releases.
#include "releasegen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace releasegen {
namespace {

// splitmix64: small, fast and the same everywhere.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int n) { return static_cast<int>(uniform() * n); }
    template <typename T, size_t N> const T& pick(const T (&items)[N]) { return items[below(int(N))]; }
    // Knuth's product method; the means here stay small.
    int poisson(double mean) {
        const double limit = std::exp(-mean);
        int k = 0;
        for (double p = uniform(); p > limit; p *= uniform())
            ++k;
        return k;
    }
};

enum Kind { Demo, Intro, MusicDisk, Graphics, Tool, Game, KindCount };
const char* const KindNames[KindCount] = {"demo", "intro", "musicdisk", "graphics", "tool", "game"};

// Relative weights of the six kinds for each flavour of group.
struct Flavour {
    char code;
    double weight[KindCount];
};
const Flavour Flavours[] = {
    {'D', {6, 3, 1, 1, 0.3, 0.3}},       // demo crews
    {'I', {2, 7, 1, 0.5, 0.5, 0.2}},     // size-coding intro makers
    {'M', {1.5, 1, 6, 0.5, 0.3, 0.2}},   // musicians
    {'G', {1.5, 0.5, 0.5, 6, 0.3, 0.3}}, // pixel artists
    {'T', {1, 1, 0.5, 0.5, 5, 0.5}},     // tool coders
    {'X', {1, 1, 1, 1, 0.5, 5}},         // game makers
    {'B', {3, 2, 2, 2, 1, 1}},           // all-rounders
};

struct Group {
    const char* name;
    int founded;    // first year with releases
    int ended;      // last year with releases; 0 = still active
    double perYear; // releases a year at full strength
    int peak;       // the year of full strength
    char flavour;
    const char* platform;
};

// Names stay within twelve characters so the block lettering of each fits a page line.
const Group Groups[] = {
    {"LANTERNFISH", 2001, 0, 14, 2009, 'D', "PC"},
    {"MOSS CIRCUIT", 2001, 0, 11, 2006, 'B', "PC"},
    {"VELVET ANVIL", 2002, 0, 9, 2008, 'M', "PC"},
    {"TIN OWLS", 2001, 2007, 10, 2003, 'D', "Amiga"},
    {"GLASSHOUND", 2003, 0, 12, 2009, 'I', "PC"},
    {"PAPER COMET", 2001, 0, 8, 2005, 'G', "C64"},
    {"SALTMERIDIAN", 2004, 0, 7, 2009, 'D', "PC"},
    {"OAKTONE", 2001, 0, 9, 2002, 'M', "C64"},
    {"FERROLUME", 2002, 2008, 8, 2004, 'D', "PC"},
    {"BRASSWORM", 2001, 0, 7, 2007, 'T', "PC"},
    {"NOCTULA", 2005, 0, 10, 2009, 'B', "PC"},
    {"QUINCEWORKS", 2001, 2005, 9, 2002, 'X', "PC"},
    {"DUSKPETAL", 2003, 0, 6, 2006, 'G', "Amiga"},
    {"RUSTLARK", 2001, 0, 8, 2001, 'D', "C64"},
    {"STATIC HARE", 2006, 0, 11, 2009, 'I', "PC"},
    {"BLUE KILN", 2002, 0, 6, 2008, 'G', "PC"},
    {"MARROWSTAR", 2001, 2006, 7, 2003, 'B', "Atari"},
    {"CINDERWICK", 2004, 0, 9, 2007, 'D', "PC"},
    {"PIXELMOTHS", 2002, 0, 8, 2004, 'G', "C64"},
    {"ORBWEAVE", 2007, 0, 10, 2009, 'D', "PC"},
    {"SLOW ORCHARD", 2001, 0, 5, 2005, 'M', "Amiga"},
    {"IRONFERN", 2003, 0, 7, 2006, 'T', "C64"},
    {"KELPMACHINE", 2005, 0, 8, 2008, 'X', "Handheld"},
    {"TUNDRA CAKE", 2001, 2004, 8, 2002, 'D', "PC"},
    {"ZEPHYRIX", 2002, 0, 9, 2009, 'I', "PC"},
    {"MOTHBALLERS", 2001, 0, 6, 2001, 'B', "C64"},
    {"GRAVELSONG", 2004, 0, 8, 2007, 'M', "PC"},
    {"WAXWING", 2001, 2009, 7, 2004, 'G', "Amiga"},
    {"OPAL ENGINE", 2003, 0, 9, 2008, 'T', "PC"},
    {"CHALKBYTE", 2006, 0, 9, 2009, 'G', "PC"},
    {"HOLLOW PEAR", 2002, 0, 6, 2003, 'D', "Atari"},
    {"FOXGLOVE 8", 2001, 0, 7, 2006, 'D', "C64"},
    {"NIMBUSTRACK", 2005, 0, 7, 2009, 'M', "PC"},
    {"SPOOLHEAD", 2001, 2003, 9, 2001, 'X', "PC"},
    {"COPPER LAMB", 2003, 0, 8, 2005, 'D', "Amiga"},
    {"QUARTZMILL", 2002, 0, 7, 2009, 'B', "PC"},
    {"LOWTIDE", 2001, 0, 5, 2004, 'M', "C64"},
    {"RADISH KING", 2007, 0, 9, 2009, 'X', "Handheld"},
    {"EMBERLINE", 2001, 0, 8, 2003, 'I', "PC"},
    {"SUNDIAL CREW", 2002, 2007, 7, 2004, 'B', "PC"},
    {"PLUMVECTOR", 2004, 0, 10, 2009, 'D', "PC"},
    {"SOFTSHELL", 2003, 0, 6, 2005, 'G', "Atari"},
    {"TINDERBOX 7", 2001, 0, 7, 2008, 'T', "PC"},
    {"CRANKGHOST", 2005, 0, 8, 2007, 'D', "C64"},
    {"BELLJAR", 2006, 0, 7, 2009, 'M', "PC"},
    {"HEXAGLOW", 2002, 0, 8, 2006, 'I', "PC"},
    {"MIDNIGHT YAK", 2001, 2005, 6, 2001, 'D', "Amiga"},
    {"WOOLGATHER", 2008, 0, 11, 2009, 'B', "PC"},
    {"SCARABELLE", 2003, 0, 6, 2004, 'G', "C64"},
    {"FJORDLIGHT", 2001, 0, 9, 2005, 'D', "PC"},
    {"PINEWIRE", 2004, 0, 6, 2006, 'T', "Amiga"},
    {"TAPIR SOUND", 2002, 0, 8, 2003, 'M', "PC"},
    {"CLOCKMOSS", 2005, 0, 7, 2008, 'D', "Atari"},
    {"MANGO DELTA", 2001, 2006, 7, 2002, 'X', "PC"},
    {"STORMKETTLE", 2003, 0, 9, 2009, 'D', "PC"},
    {"VOXEL BAKERY", 2006, 0, 8, 2008, 'I', "PC"},
    {"SNOWCRANE", 2002, 0, 6, 2009, 'G', "PC"},
    {"LINOCUT", 2004, 0, 5, 2006, 'G', "Amiga"},
    {"ALBATROSS 9", 2001, 0, 7, 2002, 'B', "C64"},
    {"DRIFTGLASS", 2007, 0, 8, 2009, 'M', "PC"},
    {"NEON THISTLE", 2008, 0, 10, 2009, 'D', "PC"},
    {"BITMEADOW", 2003, 2008, 7, 2005, 'X', "Handheld"},
};

const char* const Platforms[] = {"PC", "PC", "PC", "C64", "Amiga", "Atari", "Handheld"};

const char* const Adjectives[] = {
    "Velvet",  "Silent",  "Hollow",  "Crimson", "Frozen", "Quiet",   "Electric", "Golden",  "Broken",
    "Distant", "Paper",   "Liquid",  "Ninth",   "Sunken", "Gentle",  "Feral",    "Amber",   "Restless",
    "Tiny",    "Endless", "Crooked", "Hidden",  "Warm",   "Cold",    "Lucid",    "Orbital", "Wooden",
    "Fading",  "Neon",    "Pale",    "Wild",    "Lost",   "Perfect", "Second",   "Lunar",   "Bitter",
};
const char* const Nouns[] = {
    "Tides",   "Orbit",     "Lantern", "Harbour", "Engine",     "Garden",  "Signal",  "Meadow", "Circuit",
    "Comet",   "Mirror",    "Machine", "Forest",  "Pulse",      "Canyon",  "Ember",   "Prism",  "Voyage",
    "Thunder", "Clockwork", "Static",  "Horizon", "Lighthouse", "Glacier", "Cascade", "Ritual", "Spiral",
    "Kettle",  "Marble",    "Feather", "Vector",  "Raster",     "Copper",  "Moth",    "Delta",  "Atlas",
};
const char* const Places[] = {"the Deep", "Mars",     "Tomorrow", "the North", "Dawn",     "Glass",
                              "the Moon", "Midnight", "Rain",     "Sand",      "the Void", "Winter"};

// The second word lists: drawn from their own stream, so that richer titles leave the history
// itself (dates, groups, kinds and platforms) exactly as the first stream draws it. Nouns here are
// only nouns, so "a" or "an" in front of one always reads right.
const char* const MoreAdjectives[] = {
    "Brittle", "Copper", "Dizzy",    "Drowsy",   "Dusty",  "Faint",     "Gilded",   "Glowing", "Grey",
    "Humming", "Icy",    "Idle",     "Inverted", "Lazy",   "Leaden",    "Little",   "Low",     "Mild",
    "Misty",   "Molten", "Mossy",    "Muted",    "Narrow", "Nervous",   "Northern", "Obscure", "Odd",
    "Patient", "Plain",  "Polished", "Rapid",    "Rusty",  "Salted",    "Scarlet",  "Secret",  "Shy",
    "Slow",    "Small",  "Soft",     "Solar",    "Spare",  "Steady",    "Strange",  "Sudden",  "Tangled",
    "Tender",  "Thin",   "Twisted",  "Vast",     "Violet", "Wandering", "Weary",    "Wet",     "Whispering",
};
const char* const MoreNouns[] = {
    "Anchor",    "Antenna",   "Aurora",    "Beacon",    "Bell",       "Bridge",   "Cathedral", "Cipher",
    "Cloud",     "Compass",   "Crystal",   "Dream",     "Dune",       "Echo",     "Falcon",    "Fountain",
    "Furnace",   "Gate",      "Geyser",    "Harvest",   "Hive",       "Island",   "Jukebox",   "Kaleidoscope",
    "Kite",      "Labyrinth", "Lagoon",    "Locket",    "Loom",       "Magnet",   "Monsoon",   "Nebula",
    "Oracle",    "Pagoda",    "Parade",    "Pendulum",  "Quarry",     "Radar",    "Reef",      "River",
    "Rocket",    "Satellite", "Shadow",    "Shell",     "Spindle",    "Spire",    "Storm",     "Surf",
    "Telescope", "Thread",    "Tower",     "Tram",      "Tunnel",     "Turbine",  "Valley",    "Orchid",
    "Volcano",   "Whale",     "Willow",    "Window",    "Zeppelin",   "Zodiac",   "Igloo",     "Umbrella",
    "Otter",     "Elevator",  "Accordion", "Hourglass", "Lighthouse", "Carousel", "Ferry",     "Owl",
};
const char* const MorePlaces[] = {
    "the Sea",      "Yesterday", "the Harbour", "the Attic",      "Noon",           "the Lake",
    "the Tundra",   "Ice",       "the Stars",   "Home",           "the City",       "Summer",
    "the Basement", "the West",  "Smoke",       "Paper",          "the Tide",       "Autumn",
    "the Valley",   "Elsewhere", "the Orchard", "the Signal Box", "the Last Train", "Sunday"};
const char* const Endings[] = {"fall", "light", "gate",  "wire",  "works",
                               "song", "field", "burst", "drift", "shine"};
const char* const Numerals[] = {" II", " III", " IV", " V", " VI", " VII", " VIII", " IX", " X"};
const char* const MusicForms[] = {"Tunes",   "Sessions", "Songs",    "Grooves", "Chimes",  "Lullabies",
                                  "Ballads", "Loops",    "Sketches", "Waltzes", "Anthems", "Demos"};
const char* const Moods[] = {"Rainy", "Late", "Sleepless", "Sunny", "Lazy", "Long", "Slow", "Lost", "Blue"};
const char* const Times[] = {"Afternoons", "Nights", "Mornings", "Sundays", "Evenings", "Summers", "Winters"};

// The words the first stream draws for a title; unused ones stay empty.
struct Words {
    std::string adjective, noun, place, form, number;
};

// Draws exactly what the first version of the generator drew for a title, so the history that
// follows stays the same.
Words firstWords(Kind kind, Random& r) {
    Words w;
    switch (kind) {
    case Demo:
        switch (r.below(4)) {
        case 0: w.adjective = r.pick(Adjectives), w.noun = r.pick(Nouns); break;
        case 1: w.noun = r.pick(Nouns), w.place = r.pick(Places); break;
        case 2: w.adjective = r.pick(Adjectives), w.noun = r.pick(Nouns), w.form = "The"; break;
        default: w.noun = r.pick(Nouns); break;
        }
        break;
    case Intro: {
        const char* const sizes[] = {"4k", "4k", "64k", "64k", "1k", "256b"};
        w.noun = r.pick(Nouns), w.form = r.pick(sizes);
        break;
    }
    case MusicDisk: {
        const char* const forms[] = {"Tunes", "Sessions", "Sounds", "Grooves", "Chimes"};
        w.adjective = r.pick(Adjectives), w.form = r.pick(forms), w.number = std::to_string(1 + r.below(9));
        break;
    }
    case Graphics: {
        const char* const forms[] = {"Pixels", "Canvas", "Gallery", "Palette", "Sketches"};
        w.noun = r.pick(Nouns), w.form = r.pick(forms);
        break;
    }
    case Tool: {
        const char* const forms[] = {"Tracker", "Edit", "Paint", "Synth", "Fonter", "Player"};
        w.noun = r.pick(Nouns), w.form = r.pick(forms);
        w.number = std::to_string(1 + r.below(4));
        w.number += "." + std::to_string(r.below(10));
        break;
    }
    default: {
        const char* const forms[] = {"Quest", "Rally", "Panic", "Tennis", "Frenzy", "Tactics"};
        w.noun = r.pick(Nouns), w.form = r.pick(forms);
        break;
    }
    }
    return w;
}

std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// "a Kite", "an Owl": every word of the lists that starts with a vowel letter is said with one.
std::string withArticle(const std::string& word) {
    const char c = word.empty() ? 'x' : char(word[0] | 0x20);
    return (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' ? "an " : "a ") + word;
}

// One title in the richer grammar: the first stream's words in a shape the second stream picks,
// with words of its own. An intro names its size only when the group codes for size, or now and
// then when it does not. A tool's title is its name; the version is added later, in date order.
std::string titleFrom(Kind kind, bool sizeCoder, const Words& w, Random& t) {
    const std::string adjective = w.adjective.empty() ? t.pick(MoreAdjectives) : w.adjective;
    const std::string place = w.place.empty() ? t.pick(MorePlaces) : w.place;
    const std::string other = t.pick(MoreNouns);
    const std::string compound = w.noun + t.pick(Endings);
    switch (kind) {
    case Demo:
        switch (t.below(16)) {
        case 0: return adjective + " " + w.noun;
        case 1: return w.noun + " of " + place;
        case 2: return "The " + adjective + " " + w.noun;
        case 3: return w.noun + " and " + other;
        case 4: return other + " " + w.noun;
        case 5: return "Beyond the " + w.noun;
        case 6: return compound;
        case 7: return adjective + " " + other + " of " + place;
        case 8:
            return (w.noun[0] == 'A' || w.noun[0] == 'E' || w.noun[0] == 'I' || w.noun[0] == 'O' ||
                            w.noun[0] == 'U'
                        ? "An "
                        : "A ") +
                   w.noun + " for " + place;
        case 9: return "Letters to " + withArticle(other);
        case 10: return "Under the " + adjective + " " + other;
        case 11: return "Where the " + other + " Sleeps";
        case 12: return "Notes on " + withArticle(other);
        case 13: return "The " + w.noun + " Remembers";
        case 14: return "Last " + other + " to " + place;
        default: return w.noun + " in " + place;
        }
    case Intro: {
        std::string name;
        switch (t.below(7)) {
        case 0: name = w.noun; break;
        case 1: name = compound; break;
        case 2: name = adjective + " " + w.noun; break;
        case 3: name = other + " " + w.noun; break;
        case 4: name = w.noun + " " + other; break;
        case 5: name = "Tiny " + other; break;
        default: name = adjective + " " + other; break;
        }
        const bool sized = t.uniform() < (sizeCoder ? 0.85 : 0.2);
        return sized ? name + " " + w.form : name;
    }
    case MusicDisk: {
        // Drawn one by one: the order of calls inside one expression is the compiler's choice.
        const std::string form = t.pick(MusicForms);
        const std::string mood = t.pick(Moods);
        const std::string time = t.pick(Times);
        switch (t.below(11)) {
        case 0: return w.adjective + " " + w.form + " " + w.number;
        case 1: return w.form + " from " + place;
        case 2: return w.adjective + " " + other + " " + form;
        case 3: return other + " " + w.form + " " + w.number;
        case 4: return form + " for " + withArticle(adjective + " " + other);
        case 5: return "Music for " + mood + " " + time;
        case 6: return "The " + other + " " + form;
        case 7: return form + " for " + withArticle(other);
        case 8: return other + " Radio " + w.number;
        case 9: return "Chips from " + place;
        default: return mood + " " + time + " " + w.number;
        }
    }
    case Graphics:
        switch (t.below(7)) {
        case 0: return w.noun + " " + w.form;
        case 1: return adjective + " " + w.form;
        case 2: return w.noun + " and " + other + " " + w.form;
        case 3: return "The " + other + " " + w.form;
        case 4: return "Portraits of " + withArticle(other);
        case 5: return "Postcards from " + place;
        default: return "Sixteen Colours of " + place;
        }
    case Tool:
        switch (t.below(3)) {
        case 0: return w.noun + w.form;
        case 1: return other + w.form;
        default: return lowered(w.noun) + lowered(w.form);
        }
    default:
        switch (t.below(7)) {
        case 0: return w.noun + " " + w.form;
        case 1: return other + " " + w.form;
        case 2: return adjective + " " + w.noun + " " + w.form;
        case 3: return "Super " + w.noun + " " + w.form;
        case 4: return "Escape from " + place;
        case 5: return "Attack of the " + adjective + " " + other;
        default: return other + " " + w.form + " Deluxe";
        }
    }
}

// Titles already given: a group never releases its own title, kind and platform twice (that
// would be one production counted twice), no title is used more than three times, and a tool's
// name belongs to the first group that releases it.
constexpr int MaxTitleUses = 3;
constexpr size_t MaxTitleLength = 36;
constexpr size_t VersionRoom = 5; // " 12.3"
struct Titles {
    std::map<std::string, int> uses;
    std::set<std::string> released;                  // group|title|kind|platform
    std::map<std::string, std::string> toolOwners;   // lowered name -> group
    std::map<std::string, std::string> toolSpelling; // lowered name -> the spelling it was first given
    std::map<std::string, std::vector<std::string>> groupTools; // group -> its tools' names

    static std::string key(const std::string& group, const std::string& title, Kind kind,
                           const std::string& platform) {
        return group + "|" + title + "|" + KindNames[kind] + "|" + platform;
    }
    bool fresh(const std::string& title) const {
        return !uses.count(title) && !toolOwners.count(lowered(title));
    }
    bool available(const std::string& group, const std::string& title, Kind kind,
                   const std::string& platform) const {
        if (kind == Tool) {
            const auto owner = toolOwners.find(lowered(title));
            return title.size() + VersionRoom <= MaxTitleLength &&
                   (owner == toolOwners.end() || owner->second == group);
        }
        const auto u = uses.find(title);
        return title.size() <= MaxTitleLength && (u == uses.end() || u->second < MaxTitleUses) &&
               !released.count(key(group, title, kind, platform));
    }
    std::string take(const std::string& group, Kind kind, bool sizeCoder, const std::string& platform,
                     const Words& w, Random& t) {
        std::string title;
        // A group with tools of its own often brings out a new version of one of them.
        auto own = groupTools.find(group);
        const bool sequel = kind == Tool && own != groupTools.end() && t.uniform() < 0.4;
        if (sequel) {
            title = own->second[size_t(t.below(int(own->second.size())))];
            ++uses[title];
            return title;
        }
        // Mostly a title nobody has used yet, if one of thirty shapes gives it; a used one after that.
        const bool wantFresh = t.uniform() < 0.95;
        for (int attempt = 0; attempt < 40; ++attempt) {
            title = titleFrom(kind, sizeCoder, w, t);
            if (available(group, title, kind, platform) && (!wantFresh || attempt >= 30 || fresh(title)))
                break;
        }
        // A sequel, when forty shapes were all taken; of the bare noun when the last shape leaves
        // no room for a number, so that the search always ends.
        const std::string base = title.size() + 5 <= MaxTitleLength ? title
                                 : w.noun.empty()                   ? w.adjective + " " + w.form
                                                                    : w.noun;
        for (size_t n = 0; !available(group, title, kind, platform); ++n)
            title = n < std::size(Numerals) ? base + Numerals[n] : base + " " + std::to_string(n + 2);
        if (kind == Tool) {
            const std::string name = lowered(title);
            if (toolOwners.emplace(name, group).second) groupTools[group].push_back(title);
            title = toolSpelling.emplace(name, title).first->second; // one tool, one spelling
        }
        ++uses[title];
        released.insert(key(group, title, kind, platform));
        return title;
    }
};

// Party seasons: Easter, summer and the Christmas parties bring more releases.
double seasonOf(int month) {
    const double season[13] = {0, 0.8, 0.8, 1.0, 1.5, 0.9, 0.8, 0.9, 1.5, 0.9, 1.0, 1.0, 1.8};
    return season[month];
}

// Strength in a year: growing to the peak, fading slowly after it.
double strengthIn(const Group& g, int year) {
    if (year < g.founded || (g.ended && year > g.ended)) return 0;
    const int fromPeak = year - g.peak;
    if (fromPeak < 0) return std::max(0.35, 1.0 + 0.2 * fromPeak);
    return std::max(0.3, 1.0 - 0.12 * fromPeak);
}

struct Row {
    int year, month, day;
    std::string group, title, kind, platform;
    std::string drawnVersion; // a tool's first version, as the first stream drew it
};

// Tenths of a version: "2.7" is 27.
int tenths(const std::string& version) {
    const size_t dot = version.find('.');
    return std::stoi(version.substr(0, dot)) * 10 + std::stoi(version.substr(dot + 1));
}

// A tool's versions rise with every release of it by its group, in date order: mostly a small
// step, now and then the next whole number.
void numberTools(std::vector<Row>& rows, Random& t) {
    std::map<std::string, int> last; // group|tool -> tenths
    for (Row& row : rows) {
        if (row.kind != KindNames[Tool]) continue;
        const std::string key = row.group + "|" + lowered(row.title);
        auto it = last.find(key);
        int version = tenths(row.drawnVersion);
        if (it != last.end())
            version = t.uniform() < 0.3 ? it->second / 10 * 10 + 10 : it->second + 1 + t.below(3);
        last[key] = version;
        row.title += " " + std::to_string(version / 10) + "." + std::to_string(version % 10);
    }
}

} // namespace

std::string generateReleases(std::uint64_t seed) {
    Random r{seed};
    Random t{seed ^ 0x5EC0DD7172u};
    Titles titles;
    std::vector<Row> rows;
    const int daysIn[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = 2001; year <= 2009; ++year)
        for (int month = 1; month <= 12; ++month)
            for (const Group& g : Groups) {
                const double mean = 1.3 * g.perYear / 12.0 * strengthIn(g, year) * seasonOf(month);
                if (mean <= 0) continue;
                const Flavour* f = &Flavours[0];
                for (const Flavour& each : Flavours)
                    if (each.code == g.flavour) f = &each;
                double total = 0;
                for (double w : f->weight)
                    total += w;
                for (int n = r.poisson(mean); n > 0; --n) {
                    double pick = r.uniform() * total;
                    int kind = 0;
                    while (kind < KindCount - 1 && pick >= f->weight[kind])
                        pick -= f->weight[kind++];
                    const int leap = month == 2 && year % 4 == 0;
                    const int day = 1 + r.below(daysIn[month] + leap);
                    const Words words = firstWords(Kind(kind), r);
                    const std::string platform = r.uniform() < 0.85 ? g.platform : r.pick(Platforms);
                    rows.push_back({year, month, day, g.name,
                                    titles.take(g.name, Kind(kind), g.flavour == 'I', platform, words, t),
                                    KindNames[kind], platform, words.number});
                }
            }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
    });
    numberTools(rows, t);
    std::string out = "date,group,title,kind,platform\n";
    char date[16];
    for (const Row& row : rows) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.year, row.month, row.day);
        out += std::string(date) + "," + row.group + "," + row.title + "," + row.kind + "," + row.platform +
               "\n";
    }
    return out;
}

} // namespace releasegen
