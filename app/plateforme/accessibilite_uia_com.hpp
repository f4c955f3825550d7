/*
 * Declares the COM interfaces through which UI Automation calls a provider's patterns, with their
 * identifiers. A client calls by position in the virtual table, so the order of the methods, their
 * parameters and the calling convention are the contract: moving or inserting one makes calls land
 * on the wrong method. Each interface derives from `IUnknown`, whose three methods take the first
 * places. A provider hands one out when it is asked for the matching identifier, and the numbers
 * exchanged are those of accessibilite_uia.hpp.
 */
#pragma once
// Windows: the interfaces of UI Automation's patterns that the provider serves
// (accessibilite_windows.*), missing from the mingw-w64 headers of Debian 12.
#ifdef _WIN32
#include <windows.h>
#include <ole2.h>
// Not <uiautomation.h>: its C API header does not compile as C++ in that version (a parameter
// named `new`); the few functions used are loaded at run time (accessibilite_windows.cpp).
#include <uiautomationclient.h>
#include <uiautomationcore.h>

// Declared from the system's documented layout.
namespace uia {

struct IInvokeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
// `etat` receives `BasculeNon` or `BasculeOui`, which `etat_bascule_uia` works out from the
// record.
struct IToggleProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* etat) = 0;
};
// The string given to `SetValue` stays the caller's. The one `get_Value` returns is allocated for
// the caller, who frees it with `SysFreeString`.
struct IValueProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR valeur) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* valeur) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* lecture_seule) = 0;
};
// Two separate calls, where the records know a single press: `demande_deplier` makes the link
// between them.
struct IExpandCollapseProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
  virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* etat) = 0;
};

// Rows and columns count from 0. As with other interfaces returned through COM, the element
// carries a reference that the caller releases.
struct IGridProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetItem(int ligne, int colonne, IRawElementProviderSimple** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* n) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* n) = 0;
};
// The grid's view of a cell: its place, how many rows and columns it covers (1 for a plain cell),
// and the grid holding it.
struct IGridItemProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Row(int* n) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Column(int* n) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* n) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* n) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grille) = 0;
};
// The arrays hold elements and belong to the caller once returned, who destroys them.
struct ITableProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** entetes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** entetes) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(int* sens) = 0;
};
// Goes with `IGridItemProvider`: `motifs_uia` gives both bits to the same records.
struct ITableItemProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** entetes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** entetes) = 0;
};
struct IScrollItemProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView() = 0;
};

// Passed by value to `RangeFromPoint`, so its two doubles and their order are part of the binary
// interface. They are screen coordinates.
struct Point {
  double x;
  double y;
};
// A range is an object that the client keeps and changes in place: the moves and the expansion
// alter it, and `Clone` gives an independent one. For `bout`, 0 is the start and 1 the end.
struct ITextRangeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** copie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* autre, BOOL* egales) = 0;
  // `ecart` is negative, zero or positive as this end comes before, at or after the other one.
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int bout, ITextRangeProvider* autre, int bout_autre, int* ecart) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unite) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attribut, VARIANT valeur, BOOL arriere, ITextRangeProvider** trouvee) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR texte, BOOL arriere, BOOL sans_casse, ITextRangeProvider** trouvee) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribut, VARIANT* valeur) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
  // A maximum of -1 asks for the whole text of the range.
  virtual HRESULT STDMETHODCALLTYPE GetText(int longueur_max, BSTR* texte) = 0;
  // `deplace` receives a signed count, negative for a move backwards, as `deplacer_plage_uia`
  // computes it; for a single end, the matching rule is `deplacer_limite_uia`.
  virtual HRESULT STDMETHODCALLTYPE Move(int unite, int nombre, int* deplace) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int bout, int unite, int nombre, int* deplace) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int bout, ITextRangeProvider* autre, int bout_autre) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL en_haut) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** enfants) = 0;
};
// The entry to a field's text: its methods give out the ranges on which the reading is then done.
// The selection and the visible part are arrays, since each may be made of several ranges.
struct ITextProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** plages) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** plages) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* enfant, ITextRangeProvider** plage) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(Point point, ITextRangeProvider** plage) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** plage) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* selection) = 0;
};

// A constant at namespace scope is private to its source file in C++ unless declared `extern`;
// with it, one definition serves the whole program. Identifiers are compared by value, so a single
// wrong digit there would make a client's request for that interface fail.
extern const IID IID_Invoquer;   // 54fcb24b-e18e-47a2-b4d3-eccbe77599a2
extern const IID IID_Basculer;   // 56d00bd0-c4f4-433c-a836-1a52a57e0892
extern const IID IID_Valeur;     // c7935180-6fb3-4201-b174-7df73adbf64a
extern const IID IID_Deplier;    // d847d3a5-cab0-4a98-8c32-ecb45c59ad24
extern const IID IID_Grille;           // b17d6187-0907-464b-a168-0ef17a1572b1
extern const IID IID_ElementGrille;    // d02541f1-fb81-4d64-ae32-f520f8a6dbd1
extern const IID IID_Table;            // 9c860395-97b3-490a-b52a-858cc22af166
extern const IID IID_ElementTable;     // b9734fa6-771f-4d78-9c90-2517999349cd
extern const IID IID_DefilerElement;   // 2360c714-4bf1-4b26-ba65-9b21316127eb
extern const IID IID_Texte;            // 3589c92c-63f3-4367-99bb-ada653b77cf2
extern const IID IID_PlageTexte;       // 5347ad7b-c355-46f8-aff5-909033582f63

}  // namespace uia

#endif
