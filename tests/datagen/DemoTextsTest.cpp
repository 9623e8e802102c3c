// The demo pack's English texts: every number the program looks up holds a real text, and the
// texts the program fills in carry the marks it fills.
#include <gtest/gtest.h>

#include <string>

#include "DataGen_Demo.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Paths.h"
#include "Vyn_TextLibrary.h"

namespace {

// Gathered from the program's text lookups: literal numbers, the numbers its tables and helpers
// pass on, and the ranges it computes (862 + k, 1830 + state, the activities).
constexpr uint16_t USED_TEXTS[] = {
    147,  151,  152,  153,  154,  155,  156,  157,  158,  159,  160,  161,  162,  163,  164,  165,  166,  167,
    168,  169,  170,  171,  172,  173,  174,  175,  176,  177,  178,  179,  180,  181,  182,  183,  184,  185,
    186,  187,  188,  189,  190,  191,  192,  193,  194,  195,  196,  197,  198,  199,  200,  201,  202,  203,
    204,  205,  206,  207,  208,  209,  210,  211,  212,  213,  214,  215,  216,  217,  218,  219,  220,  221,
    222,  223,  224,  849,  850,  851,  852,  853,  854,  855,  856,  857,  858,  859,  860,  861,  862,  863,
    864,  865,  866,  867,  868,  869,  870,  1000, 1686, 1687, 1688, 1689, 1690, 1692, 1693, 1694, 1695, 1696,
    1697, 1701, 1702, 1703, 1704, 1705, 1706, 1707, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717,
    1718, 1719, 1720, 1721, 1722, 1723, 1724, 1725, 1726, 1728, 1729, 1730, 1731, 1732, 1733, 1734, 1735, 1736,
    1737, 1738, 1739, 1740, 1741, 1742, 1743, 1744, 1745, 1748, 1749, 1750, 1751, 1752, 1753, 1754, 1755, 1757,
    1758, 1759, 1760, 1761, 1766, 1767, 1768, 1769, 1770, 1771, 1772, 1773, 1774, 1775, 1776, 1777, 1778, 1779,
    1780, 1781, 1782, 1783, 1784, 1785, 1786, 1787, 1788, 1789, 1790, 1791, 1792, 1794, 1795, 1796, 1797, 1799,
    1802, 1803, 1805, 1806, 1807, 1813, 1814, 1815, 1816, 1817, 1818, 1819, 1820, 1821, 1822, 1823, 1824, 1825,
    1826, 1827, 1828, 1829, 1830, 1831, 1832, 1833, 1834, 1835, 1836, 1837, 1838, 1839, 1840, 1841, 1842, 1843,
    1844, 1845, 1846, 1847, 1848, 1849, 1850, 1851, 1852, 1853, 1854, 1855, 1856, 1857, 1858, 1859, 1860, 1861,
    1862, 1864, 1865, 1866, 1867, 1868, 1869, 1870, 1871, 1872, 1873, 1874, 1875, 1876, 1877, 1878, 1879, 1880,
    1884, 1885, 1886, 1887, 1888, 1889, 1890, 1891, 1893, 1895, 1896, 1897, 1898, 1899, 1901, 1902, 1903, 1904,
    1905, 2687, 2688, 2689, 2690, 2691, 2692, 2693, 2694, 2695, 2696, 2697, 2698, 2699, 2700, 2701, 2702, 2703,
    2705, 2706, 2707, 2708, 2709, 2716, 2717, 2724, 2725, 2726, 2727, 2728, 2729, 2730, 2731, 2732, 2734, 2736,
    2737, 2738, 2739, 2740, 2741, 2742, 2743, 2744, 2745, 2746, 2747, 2748, 2749, 2750, 2751, 2752, 2753, 2754,
    2755, 2756, 2757, 2758, 2759, 2760, 2761, 2762, 2763, 2764, 2765, 2766, 2767, 2768, 2769, 2770, 2771, 2772,
    2773, 2774, 2775, 2776, 2777, 2778, 2779, 2780, 2781};

// Counts matches that do not overlap, since each search resumes just past the previous match. In
// "%s of %s" the first is found at 0, the next search starts at 2 and finds 6, and the one from 8
// finds nothing, giving 2. Part must not be empty: the search would then find the same position
// forever.
size_t Count(const std::string& S, const std::string& Part) {
    size_t n = 0;
    for (size_t p = S.find(Part); p != std::string::npos; p = S.find(Part, p + Part.size())) n++;
    return n;
}

// GoogleTest builds a new fixture for each test, so each one writes the pack and loads the texts
// anew, and no test sees what another left in the two globals.
class DemoTexts : public ::testing::Test {
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
    // objects that SetUp creates.
    TTempExeDir Exe;
    void SetUp() override {
        // The pack has to be written first, because both objects below are given paths to its data
        // files.
        WriteDemoPack(ExeDir);
        gLocales = new TVynLocales(ExePath("data\\locales.txt"));
        gTextLibrary = new TTextLibrary(ExePath("data\\text\\"), "eng");
    }
    // Deletes in the reverse order of creation. The pointers are cleared so that nothing running
    // later finds a deleted object through the globals.
    void TearDown() override {
        delete gTextLibrary;
        gTextLibrary = nullptr;
        delete gLocales;
        gLocales = nullptr;
    }
    // Valid only between SetUp and TearDown, while gTextLibrary points to a library.
    static std::string Text(uint16_t N) { return gTextLibrary->GetText(N); }
};

// A text passes when it is not empty and does not contain "[text" at any position. The checks do
// not stop the test, so a single run reports every number that fails.
TEST_F(DemoTexts, EveryNumberTheProgramShowsIsARealText) {
    for (uint16_t n : USED_TEXTS) {
        const std::string t = Text(n);
        EXPECT_FALSE(t.empty()) << n;
        EXPECT_EQ(t.find("[text"), std::string::npos) << n << ": " << t;
    }
}

// The first group needs the exact number of "%s" marks, so a surplus mark fails just as a lacking
// one does. The second group adds up both kinds: text 1751 passes with one "%s" or one "%d", but
// one of each makes 2 and fails.
TEST_F(DemoTexts, FilledTextsCarryTheirMarks) {
    // Texts filled by the "%s" replacer, with the number of values filled in.
    struct TCase {
        uint16_t N;
        // Has the type that Count returns, so the two are compared without mixing signed and
        // unsigned.
        size_t Marks;
    };
    for (const TCase& c : {TCase{1844, 2}, TCase{1841, 1}, TCase{1854, 1}, TCase{2700, 1}, TCase{2701, 1},
                           TCase{2702, 1}, TCase{2703, 1}, TCase{1834, 1}, TCase{1849, 1}, TCase{1890, 1},
                           TCase{1891, 1}, TCase{1897, 1}, TCase{1753, 1}, TCase{1695, 1}, TCase{1696, 1},
                           TCase{1697, 1}, TCase{1738, 1}, TCase{1879, 1}, TCase{2749, 1}})
        EXPECT_EQ(Count(Text(c.N), "%s"), c.Marks) << c.N << ": " << Text(c.N);
    // Texts filled with a number, which take either mark.
    for (uint16_t n : {1751, 1759, 1760, 1852, 1884, 1885, 1886, 2695})
        EXPECT_EQ(Count(Text(n), "%s") + Count(Text(n), "%d"), 1u) << n << ": " << Text(n);
}

// The word may stand anywhere in the hint, but its case and spacing must match: "go to" would not
// pass for "Go to".
TEST_F(DemoTexts, HintsSayWhatTheirControlIs) {
    struct TCase {
        uint16_t N;
        const char* Word;
    };
    // The chat icon's hint, the allies icon's, the go-to button's and an idle unit's activity.
    for (const TCase& c : {TCase{1741, "Chat"}, TCase{1740, "Allies"}, TCase{212, "Go to"}, TCase{2771, "Idle"}})
        EXPECT_NE(Text(c.N).find(c.Word), std::string::npos) << c.N << ": " << Text(c.N);
}

} // namespace
