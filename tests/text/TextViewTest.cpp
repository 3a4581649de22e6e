// The text view: glyph keys and textures, layout in one line and wrapped, restyling, editing and sharing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/text/ApplyToAll.h"
#include "framework/text/IMTextView.h"
#include "render/ManagerFixture.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

class TextView : public ManagerTest {
protected:
    int Advance(wchar_t c, int height = 16, bool bold = false)
    {
        IMFontManager& fonts = m_rm->GetFontManager();
        const ABC abc = fonts.GetCharABC(fonts.GetFont(L"Arial", height, bold, false, false), c);
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    int Width(const std::wstring& text, int height = 16, bool bold = false)
    {
        int w = 0;
        for (wchar_t c : text) w += c == L'\n' ? 1 : Advance(c == L'\t' || c == L'\r' ? L' ' : c, height, bold);
        return w;
    }
    static RECT Bounds(IMTextView& view) { return view.GetSourceRect(); }
    static bool Equal(const RECT& a, const RECT& b) { return a == b; }
};

// A paragraph of the finish screen's kind, long enough to wrap several times at 593 pixels.
const std::wstring kParagraph =
    L"Ученик внимательно рассмотрел образец и соединил все точки на рабочей картинке, не отрывая мышь от "
    L"линии, а затем перешёл к следующему рисунку. Когда все четыре рисунка готовы, на экране появляется "
    L"итоговая таблица с именем ученика и временем работы.\nНовый абзац начинается с начала строки.";

}  // namespace

TEST_F(TextView, NewViewDrawsWhiteArialOnTransparentGreyCells)
{
    IMTextView view;
    view.SetText(L"A");
    ASSERT_EQ(view.m_glyphs.size(), 1u);
    const IMGlyph& a = *view.m_glyphs[0];
    EXPECT_EQ(a.m_key, L"ArialA16-1000115137750");
    EXPECT_EQ(a.m_texture, m_rm->FindTexture(a.m_key));
    D3DCOLOR corner = 0;
    ASSERT_TRUE(m_rm->ReadTexel(a.m_texture, 0, 0, &corner));
    EXPECT_EQ(corner, 0x00AFAFAFu);
    EXPECT_TRUE(Equal(Bounds(view), RECT{0, 0, Advance(L'A'), 16}));
    EXPECT_EQ(view.GetText(), L"A");
}

TEST_F(TextView, OneLineTextsTakeTheSumOfTheirAdvances)
{
    for (const std::wstring text : {L"Hello", L"Привет, мир!", L"ЗАДАНИЕ ВЫПОЛНЕНО", L"a\tb\rc"}) {
        IMTextView view;
        view.SetText(text);
        EXPECT_EQ(view.GetText(), text);
        EXPECT_TRUE(Equal(Bounds(view), RECT{0, 0, Width(text), 16}));
        int x = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_TRUE(Equal(view.GetCharRect(static_cast<int>(i)), RECT{x, 0, x + Advance(text[i] == L'\t' || text[i] == L'\r' ? L' ' : text[i]), 16}));
            x = view.GetCharRect(static_cast<int>(i)).right;
        }
        EXPECT_EQ(view.m_lineStarts, std::vector<int>{0});
    }
    IMTextView empty;
    empty.SetText(L"");
    EXPECT_TRUE(Equal(Bounds(empty), RECT{0, 0, 0, 0}));
    EXPECT_TRUE(Equal(empty.GetCharRect(0), RECT{0, 0, 0, 0}));
    EXPECT_TRUE(Equal(empty.GetCharRect(-1), RECT{0, 0, 0, 0}));
}

TEST_F(TextView, WithoutWrapLineFeedsStayOnTheLineAsOnePixelCells)
{
    IMTextView view;
    view.SetText(L"ab\ncd\n");
    const RECT lf = view.GetCharRect(2);
    EXPECT_EQ(lf.right - lf.left, 1);
    EXPECT_EQ(lf.bottom - lf.top, 1);
    EXPECT_EQ(view.GetCharRect(3).top, 0);
    EXPECT_EQ(view.GetCharRect(3).left, lf.right);
    EXPECT_EQ(view.m_lineStarts, std::vector<int>{0});
    EXPECT_TRUE(Equal(Bounds(view), RECT{0, 0, Width(L"ab\ncd\n"), 16}));
    EXPECT_EQ(view.m_glyphs[2]->m_texture, view.m_glyphs[5]->m_texture) << "one picture per line-feed key";
}

TEST_F(TextView, WrappedParagraphBreaksAtItsLastFittingSpace)
{
    IMTextView view;
    view.SetSize(593, 400);
    view.m_wrap = true;
    view.SetText(kParagraph);
    const auto& starts = view.m_lineStarts;
    ASSERT_GE(starts.size(), 5u);
    const std::size_t feed = kParagraph.find(L'\n');
    int previousTop = 0;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        const int s = starts[k];
        SCOPED_TRACE(s);
        const RECT first = view.GetCharRect(s);
        EXPECT_EQ(first.left, 0) << "every line starts at x = 0";
        EXPECT_EQ(first.top, previousTop + 16) << "lines follow each other without overlap";
        previousTop = first.top;
        if (static_cast<std::size_t>(s) == feed + 1) continue;
        ASSERT_EQ(kParagraph[s - 1], L' ') << "broken at a space";
        const RECT space = view.GetCharRect(s - 1);
        EXPECT_EQ(space.top, first.top - 16) << "the space stays at the end of the upper line";
        // The word that moved would not have fitted after the space.
        std::size_t end = kParagraph.find_first_of(L" \n", s);
        const int word = Width(kParagraph.substr(s, end - s));
        EXPECT_GT(space.right + word, 593);
    }
    EXPECT_NE(std::find(starts.begin(), starts.end(), static_cast<int>(feed + 1)), starts.end());
    for (std::size_t i = 0; i < kParagraph.size(); ++i) EXPECT_LE(view.GetCharRect(static_cast<int>(i)).right, 593);
    EXPECT_EQ(Bounds(view).bottom, previousTop + 16);
    EXPECT_LE(Bounds(view).right, 593);
}

TEST_F(TextView, WordWiderThanTheViewBreaksAtTheEdgeAndLosesNothing)
{
    IMTextView view;
    view.SetSize(50, 400);
    view.m_wrap = true;
    const std::wstring word(20, L'Щ');
    view.SetText(L"a " + word);
    const int w = Advance(L'Щ');
    const int perLine = 50 / w;
    ASSERT_GE(perLine, 1);
    // "a " stays; the word moves to its own lines and breaks where a character passes the edge.
    EXPECT_EQ(view.GetCharRect(2).left, 0);
    EXPECT_EQ(view.GetCharRect(2).top, 16);
    for (int i = 2; i < 22; ++i) {
        const RECT r = view.GetCharRect(i);
        EXPECT_EQ(r.left, ((i - 2) % perLine) * w) << i;
        EXPECT_EQ(r.top, 16 + ((i - 2) / perLine) * 16) << i;
    }
    EXPECT_EQ(view.GetText(), L"a " + word);

    // A glyph wider than the whole view stays on its line without an empty line before it.
    IMTextView narrow;
    narrow.SetSize(3, 100);
    narrow.m_wrap = true;
    narrow.SetText(L"ЖЖ");
    EXPECT_EQ(narrow.GetCharRect(0).top, 0);
    EXPECT_EQ(narrow.GetCharRect(1).top, 16);
    EXPECT_EQ(narrow.m_lineStarts, (std::vector<int>{0, 1}));
}

// Whether a word moves to the new line whole or breaks at the edge, the glyphs that start the new line make it as tall
// as they are, and the text after it starts below them.
TEST_F(TextView, GlyphsStartingANewLineGiveItTheirHeight)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring fits;            // what fills the view's width
        std::vector<int> lineStarts;  // of the text alone
    };
    const Case cases[] = {
        {"the last word moves", L"aaa bbb", L"aaa b", {0, 4}},
        {"a word breaks at the edge", L"ЩЩЩ", L"ЩЩ", {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMTextView view;
        view.m_height = 24;
        view.m_wrap = true;
        view.SetSize(Width(c.fits, 24), 400);
        view.SetText(c.text);
        const int second = c.lineStarts[1];
        EXPECT_EQ(view.m_lineStarts, c.lineStarts);
        EXPECT_EQ(view.GetCharRect(second).top, 24) << "the first line is as tall as its glyphs";
        EXPECT_EQ(view.GetCharRect(second).bottom, 48);
        EXPECT_EQ(Bounds(view).bottom, 48) << "the new line counts whole";
        const int next = static_cast<int>(c.text.size()) + 1;
        view.SetText(c.text + L"\nab");
        EXPECT_EQ(view.GetCharRect(next).top, 48) << "the next line starts below the glyphs";
        EXPECT_EQ(Bounds(view).bottom, 72);
    }
}

TEST_F(TextView, SpaceThatDoesNotFitIsSkippedOnce)
{
    IMTextView view;
    view.m_wrap = true;
    view.SetSize(Width(L"aaa"), 400);
    view.SetText(L"aaa bbb");
    EXPECT_EQ(view.m_lineStarts, (std::vector<int>{0, 4}));
    EXPECT_EQ(view.GetCharRect(3).right - view.GetCharRect(3).left, 0) << "the skipped space draws nothing";
    EXPECT_EQ(view.GetCharRect(4).left, 0);
    EXPECT_EQ(view.GetCharRect(4).top, 16);
    EXPECT_EQ(Bounds(view).bottom, 32);
}

TEST_F(TextView, CarriageReturnBreaksWrappedTextOnceEvenBeforeALineFeed)
{
    IMTextView view;
    view.m_wrap = true;
    view.SetSize(300, 400);
    view.SetText(L"ab\rcd\r\nef");
    EXPECT_EQ(view.m_lineStarts, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(view.GetCharRect(3).left, 0);
    EXPECT_EQ(view.GetCharRect(7).top, 32);
}

TEST_F(TextView, RestylingSwapsTexturesAndLaysOutWhenSizesChange)
{
    IMTextView view;
    view.SetText(L"Hello");
    const int plainWidth = Bounds(view).right;
    const int firstL = view.m_glyphs[2]->m_texture;
    EXPECT_EQ(view.m_glyphs[3]->m_texture, firstL) << "equal characters in equal styles share a texture";
    const std::wstring oldKey = view.m_glyphs[2]->m_key;

    const bool bold = true;
    view.SetStyle(nullptr, nullptr, &bold, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Bounds(view).right, Width(L"Hello", 16, true));
    EXPECT_GT(Bounds(view).right, plainWidth);
    EXPECT_EQ(m_rm->FindTexture(oldKey), static_cast<int>(m_rm->FindTexture(L"no such texture")))
        << "the plain glyphs were released";
    EXPECT_TRUE(view.m_bold) << "new glyphs are bold too";
    view.Insert(5, L"!");
    EXPECT_TRUE(view.m_glyphs[5]->m_bold);

    EXPECT_EQ(view.SetColor(kRed), 0);
    D3DCOLOR texel = 0;
    bool red = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (m_rm->ReadTexel(view.m_glyphs[0]->m_texture, x, y, &texel) && texel == kRed) red = true;
        }
    }
    EXPECT_TRUE(red);

    const D3DCOLOR back = kBlue;
    const bool underline = true;
    const bool italic = true;
    view.SetStyle(nullptr, &underline, nullptr, &italic, nullptr, nullptr, &back);
    ASSERT_TRUE(m_rm->ReadTexel(view.m_glyphs[1]->m_texture, 0, 0, &texel));
    EXPECT_EQ(texel, kBlue) << "the cell is filled with the back colour";
    // Face, character, height, colour, bold, underline, italic, back colour, blanks flag.
    EXPECT_EQ(view.m_glyphs[1]->m_key, L"Ariale16-65536111-167769610");
}

TEST_F(TextView, RestylingWithNothingGivenKeepsReferencesAndSetsDirty)
{
    const int before = platform::SoftwareDeviceControl::LiveTextures();
    {
        IMTextView view;
        view.SetText(L"lll");
        const int l = view.m_glyphs[0]->m_texture;
        view.SetDirty(false);
        view.SetStyle(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(view.IsDirty());
        for (IMGlyph* glyph : view.m_glyphs) EXPECT_EQ(glyph->m_texture, l);
        // Restyling a part of the text through the bound glyph operation.
        const D3DCOLOR colour = kRed;
        const bool changed = ApplyToAll(view.m_glyphs.begin() + 1, view.m_glyphs.end(), [&](IMGlyph* g) {
            return IMGlyph::SetStyle(g, &view, &colour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
        EXPECT_FALSE(changed) << "a colour does not change sizes";
        EXPECT_EQ(view.m_glyphs[0]->m_texture, l);
        EXPECT_NE(view.m_glyphs[1]->m_texture, l);
        EXPECT_EQ(view.m_glyphs[1]->m_texture, view.m_glyphs[2]->m_texture);
    }
    EXPECT_EQ(m_rm->FindTexture(L"Arial" L"l16-1000115137750"), m_rm->FindTexture(L"no such texture"))
        << "the view's three references were all the texture had";
    EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), before);
}

TEST_F(TextView, EditingInsertsAndErasesInsideTheTextOnly)
{
    IMTextView view;
    view.SetText(L"Hello");
    view.Erase(4, 1);
    EXPECT_EQ(view.GetText(), L"Hell");
    EXPECT_EQ(view.m_lineStarts, std::vector<int>{0});
    EXPECT_EQ(Bounds(view).right, view.GetCharRect(3).right);
    view.Insert(2, L"ЖЖ");
    EXPECT_EQ(view.GetText(), L"HeЖЖll");
    EXPECT_EQ(view.GetCharRect(4).left, view.GetCharRect(3).right);
    view.Insert(-1, L"x");
    view.Insert(7, L"x");
    view.Erase(-1, 1);
    view.Erase(7, 1);
    view.Erase(1, -3);
    EXPECT_EQ(view.GetText(), L"HeЖЖll");
    view.Insert(6, L"!");
    view.Erase(3, 100);
    EXPECT_EQ(view.GetText(), L"HeЖ");
    EXPECT_EQ(Bounds(view).right, Width(L"HeЖ"));
    view.Erase(0, 3);
    EXPECT_TRUE(Equal(Bounds(view), RECT{0, 0, 0, 0}));
}

TEST_F(TextView, ViewsShareGlyphTexturesAndReleaseOnlyTheirOwn)
{
    auto first = std::make_unique<IMTextView>();
    IMTextView second;
    first->SetText(L"мама");
    second.SetText(L"ам");
    EXPECT_EQ(first->m_glyphs[0]->m_texture, second.m_glyphs[1]->m_texture);
    EXPECT_EQ(first->m_glyphs[1]->m_texture, second.m_glyphs[0]->m_texture);
    const int m = second.m_glyphs[1]->m_texture;
    const std::vector<std::uint32_t> pixels = CopyTexels(m);
    first.reset();
    EXPECT_EQ(m_rm->FindTexture(second.m_glyphs[1]->m_key), m);
    EXPECT_EQ(CopyTexels(m), pixels);
    second.SetText(L"ам");
    EXPECT_EQ(second.GetText(), L"ам") << "replacing the text with itself re-makes the released glyphs";
}

TEST_F(TextView, CharactersWithoutAGlyphAndLongTextsAreSafe)
{
    IMTextView view;
    std::wstring odd = L"a\u4E00\uFFFF";
    odd += L'\0';
    odd += L'b';
    view.SetText(odd);
    EXPECT_EQ(view.m_glyphs.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_GT(view.GetCharRect(i).right - view.GetCharRect(i).left, 0) << i;

    std::wstring longText;
    for (int i = 0; i < 400; ++i) longText += kParagraph + L" ";
    view.m_wrap = true;
    view.SetSize(300, 600);
    view.SetText(longText);
    EXPECT_EQ(view.m_glyphs.size(), longText.size());
    EXPECT_GT(view.m_lineStarts.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(view.m_lineStarts.begin(), view.m_lineStarts.end()));
    view.Erase(10, static_cast<int>(longText.size()));
    EXPECT_EQ(view.m_glyphs.size(), 10u);

    const std::wstring face(400, L'F');
    view.SetStyle(nullptr, nullptr, nullptr, nullptr, nullptr, &face, nullptr);
    EXPECT_EQ(view.m_glyphs[0]->m_key.substr(0, 400), face) << "a long face name is kept whole in the key";
}

