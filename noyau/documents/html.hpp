#pragma once
// The HTML pages the program writes for people outside it: self-contained UTF-8 pages in
// French with the whole style sheet embedded, no script. This part holds the page frame that
// every page shares (head, style sheet, print bar), the rendering of a report document as an
// article and as a whole page, the rendering of each kind of block (SVG bar charts included)
// and the two text functions every page goes through. Pure functions building strings.
//
// Escaping: every text taken from the dossier or a document goes through `echapper_html`
// wherever it lands (element content and attribute values alike); only the style sheet is
// inserted as it is.
#include <string>
#include <string_view>

#include "noyau/rapport/document.hpp"

// The print-bar sentences of the three kinds of page.
inline constexpr std::string_view PHRASE_IMPRESSION_RAPPORT =
    "Imprimez ce document en A4 portrait (⌘P sur Mac, Ctrl+P sous Windows), ou enregistrez-le en PDF.";
inline constexpr std::string_view PHRASE_IMPRESSION_COURRIER =
    "Imprimez ce courrier en A4 portrait (⌘P sur Mac, Ctrl+P sous Windows), ou enregistrez-le en PDF.";
inline constexpr std::string_view PHRASE_IMPRESSION_FEUILLE =
    "Imprimez cette page en A4 paysage (⌘P sur Mac, Ctrl+P sous Windows), ou enregistrez-la en PDF.";

// The text with & < > " ' replaced by &amp; &lt; &gt; &quot; &#39;; every other byte kept.
std::string echapper_html(std::string_view texte);
void ajouter_echappe(std::string& sortie, std::string_view texte);

// The lines of the text (cut at each line feed, a carriage return just before it dropped),
// each trimmed of white space, the empty ones dropped, each escaped, joined by "<br>".
// Empty for a blank text.
std::string texte_en_lignes_html(std::string_view texte);

// The style sheet of every page (noyau/assets/document.css, compiled into the program), as
// stored: lines ended by CR LF, the last one included.
std::string_view feuille_de_style_documents();

// Appends the start of a page: the doctype, the head with `titre_html` as the content of its
// <title> (markup: the caller escapes the dossier texts it holds), the generator, the style
// sheet, the opening of the body carrying `fichier` (escaped here) and the print bar with
// `phrase_impression` (escaped here). Every line ends with a line feed.
void ajouter_debut_page(std::string& page, std::string_view titre_html, std::string_view fichier,
                        std::string_view phrase_impression);
// The end of every page.
inline constexpr std::string_view FIN_PAGE = "</body></html>\n";

// The markup of one block, ended by a line feed.
std::string rendre_bloc(const Bloc& bloc);
void ajouter_bloc(std::string& sortie, const Bloc& bloc);

// The article of a document: cover, blocks, footer; no line feed after "</article>".
std::string rendre_article_rapport(const DocumentRapport& document);
void ajouter_article_rapport(std::string& sortie, const DocumentRapport& document);

// The whole page of a document, titled "{titre} · {surtitre}".
std::string rendre_page_rapport(const DocumentRapport& document);
