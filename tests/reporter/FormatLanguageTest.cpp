// The report format language: items, attributes with their defaults and the
// consequences of matching keywords by containment. Expected values are the
// language's own rules worked out by hand.
#include <gtest/gtest.h>

#include "reporter/format/ControlDefinition.h"
#include "reporter/format/DisplayFormat.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/format/PageKeywords.h"

namespace tolmar::reporter {
namespace {

// One lexer case: the text to split, the expected (name, whole item text) pairs in order, and
// whether the parentheses should balance.
struct LexCase {
  const char* name;
  const char* text;
  std::vector<std::pair<const char*, const char*>> items;  // name, text
  bool balanced;
};

class FormatItems : public ::testing::TestWithParam<LexCase> {};

// Each item is compared by position, so both the count and the order of the items must match.
TEST_P(FormatItems, SplitsAtTheParenthesisThatClosesEachItem) {
  const LexCase& c = GetParam();
  const FormatItemList list = SplitFormatItems(QString::fromUtf8(c.text));
  EXPECT_EQ(list.balanced, c.balanced);
  ASSERT_EQ(list.items.size(), c.items.size());
  for (size_t i = 0; i < c.items.size(); ++i) {
    EXPECT_EQ(list.items[i].name, QString::fromUtf8(c.items[i].first)) << i;
    EXPECT_EQ(list.items[i].text, QString::fromUtf8(c.items[i].second)) << i;
  }
}

// An item ends at the ")" that brings the depth back to zero. Blanks before an item's name are
// dropped, but the first other character, such as a comma, keeps everything up to the "(" in the
// name. Text before a "(" with no name, or after the last item, yields no item. An unclosed item
// stops reading and clears balanced.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatItems,
    ::testing::Values(
        LexCase{"Empty", "", {}, true}, LexCase{"OnlyBlanks", " \r\n\t ", {}, true},
        LexCase{
            "TwoItems", "static(a)edit(b)", {{"static", "static(a)"}, {"edit", "edit(b)"}}, true},
        LexCase{"NestedParenthesesStayInTheItem",
                "static(itemsize(0,0,9,9)context(x))",
                {{"static", "static(itemsize(0,0,9,9)context(x))"}},
                true},
        LexCase{"SeparatorsBecomeTheNextName",
                "title(t),\n static(s)",
                {{"title", "title(t)"}, {",\n static", ",\n static(s)"}},
                true},
        LexCase{"LeadingBlanksOfAnItemAreDropped",
                "a(1)   \n  b(2)",
                {{"a", "a(1)"}, {"b", "b(2)"}},
                true},
        LexCase{"AnItemWithoutNameIsSkipped", "(x)static(y)", {{"static", "static(y)"}}, true},
        LexCase{"TrailingTextWithoutItemIsIgnored", "title(x) junk", {{"title", "title(x)"}}, true},
        LexCase{"UnclosedItemStopsReadingAndKeepsWhatCameBefore",
                "title(a)static(b(c)",
                {{"title", "title(a)"}},
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatItems, AnUnclosedItemIsReportedWithItsLineAndColumn) {
  const QString text = QStringLiteral("pagesize(100,100)\n  static(context(x)\nedit(y)");
  const FormatItemList list = SplitFormatItems(text);
  ASSERT_FALSE(list.balanced);
  // The "(" after "static" on line 2: two blanks, six letters, then "(".
  const TextPosition at = PositionOf(text, list.unclosedOffset);
  // The offset points at the "(" of the unclosed item, not at the end of the text; lines and
  // columns count from 1.
  EXPECT_EQ(at.line, 2);
  EXPECT_EQ(at.column, 9);
}

// Splitting a slice with a base offset makes the attribute offsets count in the whole text, so
// positions can be reported in the format text as the user wrote it.
TEST(FormatItems, NestedOffsetsCountInTheWholeText) {
  const QString text = QStringLiteral("xx\nstatic(context(a)color(1))");
  const FormatItem item = SplitFormatItems(text).items.front();
  // The first "(" here is the one after "static", which is at index 9, so inner is 10.
  const qsizetype inner = item.offset + item.text.indexOf(u'(') + 1;
  // The 19 characters run from "context" through the outer closing parenthesis; that trailing ")"
  // has no name and is ignored.
  const FormatItemList attributes = SplitFormatItems(QStringView(text).mid(inner, 19), inner);
  ASSERT_EQ(attributes.items.size(), 2u);
  const TextPosition at = PositionOf(text, attributes.items[1].offset);
  EXPECT_EQ(at.line, 2);
  EXPECT_EQ(at.column, 18);
}

// Parses the attributes of one item starting at offset 0 and returns the control even when parsing
// fails; pass ok to learn whether the control would have been created.
ControlDefinition Parse(ItemKind kind, const char* attributes, bool* ok = nullptr) {
  ControlDefinition control;
  const bool parsed = ParseControlAttributes(kind, QString::fromUtf8(attributes), 0, control);
  if (ok) *ok = parsed;
  return control;
}

// These are the values an empty attribute text leaves, so a change to any default shows up here.
// With no back colour, the effective text colour is the plain colour.
TEST(ControlAttributes, DefaultsOfEveryAttribute) {
  const ControlDefinition c = Parse(ItemKind::Edit, "");
  EXPECT_EQ(c.rect, (PageRect{0, 0, 0, 0}));
  EXPECT_EQ(c.colour, 0u);
  EXPECT_EQ(c.style, 0u);
  EXPECT_EQ(c.exStyle, 0u);
  EXPECT_EQ(c.columnId, 0);
  EXPECT_EQ(c.visible, 3);
  EXPECT_EQ(c.penWidth, 1);
  EXPECT_TRUE(c.context.isEmpty());
  EXPECT_EQ(c.displayFormat, QStringLiteral("%s"));
  EXPECT_EQ(c.rowSpacing, 0.0);
  EXPECT_FALSE(c.backColour.has_value());
  EXPECT_EQ(c.EffectiveTextColour(), 0u);
  EXPECT_EQ(c.focusColour, 255u);
  EXPECT_EQ(c.grayColour, 0u);
  const LogicalFont& f = c.font;
  EXPECT_EQ(f.height, 0);
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.escapement, 0);
  EXPECT_EQ(f.orientation, 0);
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(f.italic, 0);
  EXPECT_EQ(f.underline, 0);
  EXPECT_EQ(f.strikeOut, 0);
  EXPECT_EQ(f.charSet, 134);
  EXPECT_EQ(f.outPrecision, 3);
  EXPECT_EQ(f.clipPrecision, 2);
  EXPECT_EQ(f.quality, 1);
  EXPECT_EQ(f.pitchAndFamily, 6);
  EXPECT_EQ(f.faceName, QStringLiteral("宋体"));
}

// The label itself may hold ":" without disturbing the itemsize read from the same text.
TEST(ControlAttributes, ContextStopsAtTheFirstClosingParenthesis) {
  EXPECT_EQ(Parse(ItemKind::Static, "itemsize(0,0,100,20)context(Name:)").context,
            QStringLiteral("Name:"));
  EXPECT_EQ(Parse(ItemKind::Static, "itemsize(0,0,100,20)context(Name:)").rect,
            (PageRect{0, 0, 100, 20}));
  // The context runs to the first ")", so the label from "a(b)c" is "a(b".
  EXPECT_EQ(Parse(ItemKind::Static, "context(a(b)c)").context, QStringLiteral("a(b"));
}

// exstyle writes both the extended style and the style, so the order of the attributes decides the
// final style.
TEST(ControlAttributes, ExstyleAlsoSetsTheStyleSoALaterStyleDecides) {
  const ControlDefinition first = Parse(ItemKind::Static, "exstyle(512)");
  EXPECT_EQ(first.exStyle, 512u);
  EXPECT_EQ(first.style, 512u);
  const ControlDefinition later = Parse(ItemKind::Static, "exstyle(512)style(4)");
  EXPECT_EQ(later.exStyle, 512u);
  EXPECT_EQ(later.style, 4u);
}

// Keywords are matched by containment, so "textcolor" and "backcolor" both also contain "color". A
// colour packs red + 256 x green + 65536 x blue, so red (255,0,0) is 0x0000FF.
TEST(ControlAttributes, ColoursByContainment) {
  // red text whatever the other colour items say
  EXPECT_EQ(Parse(ItemKind::Static, "textcolor(255,0,0)color(0,255,0)").EffectiveTextColour(),
            0x0000FFu);
  // background blue and no text colour: the text is that same blue
  const ControlDefinition blue = Parse(ItemKind::Static, "backcolor(0,0,255)");
  // Blue (0,0,255) is 255 x 65536, which is 0xFF0000.
  EXPECT_EQ(blue.backColour.value_or(0), 0xFF0000u);
  EXPECT_EQ(blue.EffectiveTextColour(), 0xFF0000u);
  // a later plain colour changes the text colour of that label again
  EXPECT_EQ(Parse(ItemKind::Static, "backcolor(0,0,255)color(0,128,0)").EffectiveTextColour(),
            0x008000u);
  // 300 keeps its low 8 bits: 44
  EXPECT_EQ(Parse(ItemKind::Static, "color(300,0,0)").colour, 44u);
  // 1 + 512 + 196608: each component is shifted into its own byte.
  EXPECT_EQ(Parse(ItemKind::Static, "color(1,2,3)").colour, 1u + 256u * 2u + 65536u * 3u);
  // an image's focus colour is also its common colour
  const ControlDefinition image = Parse(ItemKind::Image, "focuscolor(0,255,0)");
  // Green (0,255,0) is 255 x 256, which is 0x00FF00; for an image, focuscolor writes the common
  // colour as well.
  EXPECT_EQ(image.focusColour, 0x00FF00u);
  EXPECT_EQ(image.colour, 0x00FF00u);
}

// An item kind and an attribute text that must make parsing fail.
struct FailCase {
  const char* name;
  ItemKind kind;
  const char* attributes;
};

class ControlNotCreated : public ::testing::TestWithParam<FailCase> {};

TEST_P(ControlNotCreated, WhenAnAttributeLacksWhatItNeeds) {
  bool ok = true;
  Parse(GetParam().kind, GetParam().attributes, &ok);
  EXPECT_FALSE(ok);
}

// The label "colorful" contains "color", so it is also read as a colour, and with no commas it
// lacks its three numbers. itemsize needs four numbers, and color and backcolor need three each.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ControlNotCreated,
    ::testing::Values(FailCase{"ContextSayingColorWithoutCommas", ItemKind::Static,
                               "context(colorful)"},
                      FailCase{"ItemsizeWithThreeNumbers", ItemKind::Edit, "itemsize(1,2,3)"},
                      FailCase{"ColourWithTwoNumbers", ItemKind::Line, "color(1,2)"},
                      FailCase{"BackcolorWithOneNumber", ItemKind::Edit, "backcolor(9)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlAttributes, AFontWithAHeightSetsThePenWidthToWhatFollowsItsParenthesis) {
  const ControlDefinition c = Parse(ItemKind::Line, "width(2)font(height(12))");
  // The font item resets the pen width, here to 0, even though width(2) came before it.
  EXPECT_EQ(c.penWidth, 0);
  EXPECT_EQ(c.font.height, 12);
  // A width written after the font is the one that stands.
  EXPECT_EQ(Parse(ItemKind::Line, "font(height(12))width(2)").penWidth, 2);
}

TEST(ControlAttributes, FontAttributes) {
  // Every font field gets a value other than its default, so each comparison shows that that
  // attribute was read into its own field. The keywords are spelled exactly as the parser matches
  // them.
  const ControlDefinition c =
      Parse(ItemKind::Static,
            "font(height(-16)weight(700)italic(1)underline(1)strikeout(1)charset(0)escapement(900)"
            "orienttation(900)quality(4)pitchandfamily(34)outprecision(7)clipprecision(1)facename("
            "Arial))");
  EXPECT_EQ(c.font.height, -16);
  EXPECT_EQ(c.font.weight, 700);
  EXPECT_EQ(c.font.italic, 1);
  EXPECT_EQ(c.font.underline, 1);
  EXPECT_EQ(c.font.strikeOut, 1);
  EXPECT_EQ(c.font.charSet, 0);
  EXPECT_EQ(c.font.escapement, 900);
  EXPECT_EQ(c.font.orientation, 900);
  EXPECT_EQ(c.font.quality, 4);
  EXPECT_EQ(c.font.pitchAndFamily, 34);
  EXPECT_EQ(c.font.outPrecision, 7);
  EXPECT_EQ(c.font.clipPrecision, 1);
  EXPECT_EQ(c.font.faceName, QStringLiteral("Arial"));
}

TEST(ControlAttributes, AFaceNameKeepsWholeCharactersWithin31Bytes) {
  // Sixteen Chinese characters take 32 bytes in code page 936; fifteen fit.
  const ControlDefinition c =
      Parse(ItemKind::Static, "font(facename(一二三四五六七八九十一二三四五六))");
  // Fifteen characters take 30 bytes; the cut never splits a character.
  EXPECT_EQ(c.font.faceName, QStringLiteral("一二三四五六七八九十一二三四五"));
}

TEST(ControlAttributes, ContextThatHoldsAKeywordAlsoAppliesIt) {
  // "visible" inside the label text reads a number from "(" on: "visible here" gives 0.
  const ControlDefinition c = Parse(ItemKind::Static, "context(visible here)");
  EXPECT_EQ(c.context, QStringLiteral("visible here"));
  EXPECT_EQ(c.visible, 0);
}

TEST(ControlAttributes, ParticularAttributesOfEachKind) {
  const ControlDefinition edit =
      Parse(ItemKind::Edit, "rowspaceing(0.5)format(%.2f)columnid(108)visible(1)");
  EXPECT_DOUBLE_EQ(edit.rowSpacing, 0.5);
  EXPECT_EQ(edit.displayFormat, QStringLiteral("%.2f"));
  EXPECT_EQ(edit.columnId, 108);
  EXPECT_FALSE(edit.Printed());

  const ControlDefinition list =
      Parse(ItemKind::Combox, "data(1/男,2/女 , x )where(F_A IN (1,2) AND F_B=(3))");
  EXPECT_TRUE(list.hasDataList);
  EXPECT_EQ(list.dataCodes, (QStringList{"1", "2", " x"}));
  EXPECT_EQ(list.dataTexts, (QStringList{QStringLiteral("男"), QStringLiteral("女"), " x"}));
  // where keeps its nested parentheses, up to the ")" that closes the where item.
  EXPECT_EQ(list.where, QStringLiteral("F_A IN (1,2) AND F_B=(3)"));

  const ControlDefinition image = Parse(ItemKind::Image,
                                        "graycolor(0,0,128)resource(149)file(logo.bmp)haveicon(1)"
                                        "draft(1)readonly(1)strech(2)barcolid(22)");
  // Blue 128 lands in the third byte: 128 x 65536.
  EXPECT_EQ(image.grayColour, 128u << 16);
  EXPECT_EQ(image.resource, 149);
  EXPECT_EQ(image.file.value_or(QString()), QStringLiteral("logo.bmp"));
  EXPECT_EQ(image.haveIcon, 1);
  EXPECT_EQ(image.draft, 1);
  EXPECT_EQ(image.readOnly, 1);
  EXPECT_EQ(image.stretch, 2);
  EXPECT_EQ(image.barColumnId, 22);

  const ControlDefinition button =
      Parse(ItemKind::Button, "commandid(-2)havefunc(8)havesysfunc(131072)");
  // A negative command id is kept as read.
  EXPECT_EQ(button.commandId, -2);
  EXPECT_EQ(button.haveFunc, 8u);
  EXPECT_EQ(button.haveSysFunc, 131072u);

  // attributes of other kinds are not read: a static has no format
  EXPECT_EQ(Parse(ItemKind::Static, "format(%d)").displayFormat, QStringLiteral("%s"));
}

TEST(ControlAttributes, NumbersReadFromTheStartOfTheirArgument) {
  // Numbers are read from the start of the argument: leading blanks are skipped and reading stops
  // at the first non-digit. An empty or non-numeric argument gives 0, and a value too large for an
  // int stops at 2147483647.
  EXPECT_EQ(Parse(ItemKind::Edit, "columnid( 42abc)").columnId, 42);
  EXPECT_EQ(Parse(ItemKind::Edit, "columnid()").columnId, 0);
  EXPECT_EQ(Parse(ItemKind::Edit, "columnid(x9)").columnId, 0);
  EXPECT_EQ(Parse(ItemKind::Edit, "columnid(99999999999)").columnId, 2147483647);
  // Decimals follow the same rule: " .25x" reads as 0.25.
  EXPECT_DOUBLE_EQ(Parse(ItemKind::Edit, "rowspaceing( .25x)").rowSpacing, 0.25);
}

TEST(PageKeywords, MatchedByContainmentInTheName) {
  EXPECT_EQ(MatchPageKeywords(QStringLiteral("mystatic")),
            std::vector<PageKeyword>{PageKeyword::Static});
  // Both keywords are returned, Line before Edit, even though "edit" comes first in the name.
  EXPECT_EQ(MatchPageKeywords(QStringLiteral("editline")),
            (std::vector<PageKeyword>{PageKeyword::Line, PageKeyword::Edit}));
  // Matching is case-sensitive, so a capitalised name matches no keyword.
  EXPECT_TRUE(MatchPageKeywords(QStringLiteral("Static")).empty());
}

TEST(PageKeywords, PageFormatAppliesByRights) {
  const auto rule = ParsePageFormat(QStringLiteral("pageformat(pagesize(500,700)havefunc(8))"), 0);
  ASSERT_TRUE(rule.has_value());
  // havefunc(8) applies when the user's rights share a bit with 8. 0x48C8 has that bit set; 4 does
  // not.
  EXPECT_TRUE(rule->AppliesTo(8, 0));
  EXPECT_TRUE(rule->AppliesTo(0x48C8, 0));
  EXPECT_FALSE(rule->AppliesTo(4, 0));
  // The page is moved in by 10: 10 + 500 = 510 and 10 + 700 = 710.
  EXPECT_EQ(*rule->pageRect, (PageRect{10, 10, 510, 710}));
  EXPECT_EQ(*rule->printRect, *rule->pageRect);  // no print size: the page size

  const auto everybody =
      ParsePageFormat(QStringLiteral("pageformat(pagesize(5,7)printsize(50,70))"), 0);
  // A rule without havefunc or havesysfunc applies to every user.
  EXPECT_TRUE(everybody->AppliesTo(0, 0));
  // printsize(50,70) gives 10 + 50 = 60 and 10 + 70 = 80.
  EXPECT_EQ(*everybody->printRect, (PageRect{10, 10, 60, 80}));

  const auto system = ParsePageFormat(QStringLiteral("pageformat(pagesize(5,7)havesysfunc(2))"), 0);
  // havesysfunc is checked only against the second argument, the system rights.
  EXPECT_TRUE(system->AppliesTo(0, 2));
  EXPECT_FALSE(system->AppliesTo(2, 0));

  const auto noSize = ParsePageFormat(QStringLiteral("pageformat(printsize(5,7))"), 0);
  // Without a pagesize, the rule applies to no user at all.
  EXPECT_FALSE(noSize->AppliesTo(0, 0));
}

TEST(PageKeywords, SubPageNumber) {
  EXPECT_EQ(SubPageId(QStringLiteral("subpage(pageid(2)static(context(x)))")), 2);
  // The first pageid wins, wherever it stands among the items.
  EXPECT_EQ(SubPageId(QStringLiteral("subpage(static(context(x))pageid(3)pageid(4))")), 3);
  // A page id of 0 counts as no sub page.
  EXPECT_FALSE(SubPageId(QStringLiteral("subpage(pageid(0)static(context(x)))")).has_value());
  EXPECT_FALSE(SubPageId(QStringLiteral("subpage(static(context(x)))")).has_value());
}

struct FormatCase {
  const char* name;
  const char* format;
  const char* value;
  const char* shown;
};

class DisplayFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormats, ShowTheValueThroughItsOneConversion) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(DisplayFormat(QString::fromUtf8(c.format)).Apply(QString::fromUtf8(c.value)),
            QString::fromUtf8(c.shown));
}

// Apply uses the single conversion in the format. Two conversions, %n, a "*" width or a huge width
// make it show the value unchanged. So do empty text and anything that does not read as a finite
// number. %d cuts toward zero, the "s" in "mm/s" is plain text, and %.2s counts characters, not
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayFormats,
    ::testing::Values(FormatCase{"TwoDecimals", "%.2f", "12.5", "12.50"},
                      FormatCase{"IntegerCutsTowardZero", "%d", "12.5", "12"},
                      FormatCase{"NegativeIntegerCutsTowardZero", "%d", "-12.9", "-12"},
                      FormatCase{"UnitTextWithAnSIsStillANumber", "%.1f mm/s", "3.14159",
                                 "3.1 mm/s"},
                      FormatCase{"TextWithUnit", "%s cm", "12", "12 cm"},
                      FormatCase{"PercentLiteral", "%5.1f%%", "2", "  2.0%"},
                      FormatCase{"Hexadecimal", "%x", "255", "ff"},
                      FormatCase{"PaddedText", "%-4s|", "ab", "ab  |"},
                      FormatCase{"TextPrecisionKeepsWholeCharacters", "%.2s", "诊断意见", "诊断"},
                      FormatCase{"NoNumberShowsAsItStands", "%d", "abc", "abc"},
                      FormatCase{"EmptyStaysEmpty", "%d", "", ""},
                      FormatCase{"NoConversion", "mm", "7", "7"},
                      FormatCase{"TwoConversions", "%s %d", "a", "a"},
                      FormatCase{"WriteConversionIsRefused", "%n", "5", "5"},
                      FormatCase{"StarWidthIsRefused", "%*d", "5", "5"},
                      FormatCase{"HugeWidthIsRefused", "%5000d", "5", "5"},
                      FormatCase{"InfinityIsNoNumber", "%f", "inf", "inf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayFormats, TheConversionAloneDecidesTheKind) {
  // Only the conversion sets the kind; the surrounding text, even an "s", does not.
  EXPECT_EQ(DisplayFormat(QStringLiteral("%.1f mm/s")).ConversionKind(),
            DisplayFormat::Kind::Floating);
  EXPECT_EQ(DisplayFormat(QStringLiteral("%d ms")).ConversionKind(), DisplayFormat::Kind::Integer);
  EXPECT_EQ(DisplayFormat(QStringLiteral("size %s")).ConversionKind(), DisplayFormat::Kind::Text);
}

TEST(DisplayFormats, StripTakesTheFormatsOwnTextOffAgain) {
  // Strip takes off the format's literal text and padding, and leaves a value that lacks them
  // unchanged.
  EXPECT_EQ(DisplayFormat(QStringLiteral("%s cm")).Strip(QStringLiteral("13 cm")),
            QStringLiteral("13"));
  EXPECT_EQ(DisplayFormat(QStringLiteral("%s cm")).Strip(QStringLiteral("13")),
            QStringLiteral("13"));
  EXPECT_EQ(DisplayFormat(QStringLiteral("%6.1f")).Strip(QStringLiteral("  13.0")),
            QStringLiteral("13.0"));
}

}  // namespace
}  // namespace tolmar::reporter
