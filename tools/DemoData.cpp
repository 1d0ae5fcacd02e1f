/*
 * Builds a fixed set of demonstration data for a compounding-pharmacy database and writes it
 * through prepared insert statements. The rows cover lookup lists of uses, pharmaceutic forms and
 * units; a component register with synonyms and incompatibility pairs; template formulas with
 * their items; and optionally any number of randomly generated formulas. The static tables are
 * expanded once, on first use, into function-local lists: families become components, and
 * components get a name-and-synonym index. Seeded Sequence generators make every price, stock
 * figure and random choice repeat from run to run. Component codes come from the order of the
 * tables, and formula and item codes continue after the current maxima in FORMULAS and COMPFORM.
 * insertLookupLists, insertComponentRegister and insertDemoFormulas write inside the caller's
 * transaction, while insertGeneratedFormulas opens and commits its own transactions batch by
 * batch.
 */
#include "tools/DemoData.h"

#include "platform/Cp1252.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace korvante::tools {

using driver::Value;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Lookup lists

const char* const Uses[] = {"ORAL",  "TÓPICO",    "CAPILAR", "EXTERNO", "INTERNO",   "SUBLINGUAL",
                            "NASAL", "OFTÁLMICO", "VAGINAL", "RETAL",   "OTOLÓGICO", "BUCAL"};

// One FORMAFAR row: name, fixed cost, validity text, default use and minimum price fill the first
// five columns in insertLookupLists, and the remaining columns get the same constant for every
// form.
struct FormRow
{
    const char* name;
    // Written with two decimal places through exact(), so 12.00 is stored as the integer 1200 at
    // scale 2.
    double fixedCost;
    const char* validity;
    // One of the Uses strings, spelled exactly as the Uses table spells it.
    const char* defaultUse;
    // Stored like fixedCost, as a scale-2 integer.
    double minimumPrice;
};

// Insertion order of FORMAFAR and order of lookupLists().pharmaceuticForms. Every form string used
// by the templates and by the generated-formula tables appears in this list.
const FormRow Forms[] = {
    {"Cápsula", 12.00, "6 meses", "ORAL", 25.00},      {"Creme", 10.00, "3 meses", "TÓPICO", 22.00},
    {"Gel", 9.00, "3 meses", "TÓPICO", 20.00},         {"Gel-creme", 10.00, "3 meses", "TÓPICO", 24.00},
    {"Loção", 9.50, "3 meses", "TÓPICO", 22.00},       {"Pomada", 9.00, "6 meses", "TÓPICO", 20.00},
    {"Sérum", 12.00, "3 meses", "TÓPICO", 35.00},      {"Shampoo", 8.00, "6 meses", "CAPILAR", 25.00},
    {"Sabonete", 7.50, "6 meses", "TÓPICO", 18.00},    {"Solução", 8.00, "3 meses", "ORAL", 18.00},
    {"Xarope", 8.00, "1 mes", "ORAL", 20.00},          {"Suspensão", 9.00, "1 mes", "ORAL", 22.00},
    {"Pasta", 8.50, "6 meses", "TÓPICO", 20.00},       {"Óleo", 9.00, "6 meses", "TÓPICO", 22.00},
    {"Spray", 11.00, "3 meses", "TÓPICO", 28.00},      {"Sachê", 10.00, "6 meses", "ORAL", 30.00},
    {"Comprimido", 14.00, "1 ano", "ORAL", 30.00},     {"Óvulo", 12.00, "3 meses", "VAGINAL", 30.00},
    {"Supositório", 12.00, "3 meses", "RETAL", 30.00}, {"Colírio", 15.00, "1 mes", "OFTÁLMICO", 35.00},
    {"Espuma", 11.00, "3 meses", "TÓPICO", 28.00},     {"Emulsão", 9.50, "3 meses", "TÓPICO", 22.00},
    {"Tintura", 8.00, "6 meses", "ORAL", 18.00},       {"Bastão labial", 9.00, "6 meses", "BUCAL", 18.00},
};

// Written to UNIDADES and exposed through lookupLists(). "qsp" is the unit the formula inserts
// give to the vehicle that completes a formula.
const char* const Units[] = {"mg",  "g",   "kg",   "mcg", "mL",  "L",   "UI",  "UTR", "%",
                             "qsp", "gts", "caps", "un",  "mEq", "ppm", "UFC", "mUI"};

// ---------------------------------------------------------------------------------------------------------
// Component register. Each entry is "Name|Synonym|Synonym#sale unit"; the family gives group, units and the
// price range of a gram (or millilitre, or unit).

struct Family
{
    // Written to COMPONEN.FAMILIA for every component of the family.
    const char* family;
    // Group code (for example "MP" or "EXC"); the item inserts keep only its first three
    // characters.
    const char* group;
    // Unit in which the component is stocked and priced; "mL" also selects the liquid density and
    // storage text in insertComponentRegister.
    const char* stockUnit;
    // Default sale unit; an entry ending in "#unit" overrides it for that component only.
    const char* saleUnit;
    // The price of one stock unit is drawn between lowPrice and highPrice. The draw multiplies two
    // uniform values, so prices cluster near lowPrice.
    double lowPrice;
    double highPrice;
    const char* controlledList; // "" for free sale, else the list of controlled substances
    // Entries in "Name|Synonym|Synonym#saleunit" form; the first field is the component name and
    // must be unique across all families.
    std::vector<const char*> entries;
};

// Built once on first call and kept for the program's lifetime. The order of families and of their
// entries fixes the component codes, so inserting or moving an entry renumbers every later
// component and changes the prices drawn for them.
const std::vector<Family>& families()
{
    static const std::vector<Family> list = {
        {"Vitaminas",
         "MP",
         "g",
         "mg",
         0.40,
         6.00,
         "",
         {"Vitamina A Palmitato|Palmitato de Retinol#UI",
          "Cloridrato de Tiamina|Vitamina B1|Tiamina",
          "Riboflavina|Vitamina B2",
          "Nicotinamida|Vitamina B3|Niacinamida",
          "Pantotenato de Cálcio|Vitamina B5|D-Pantotenato de Cálcio",
          "Cloridrato de Piridoxina|Vitamina B6|Piridoxina",
          "Biotina|Vitamina B7|Vitamina H#mcg",
          "Ácido Fólico|Vitamina B9|Folato#mcg",
          "Cianocobalamina|Vitamina B12#mcg",
          "Metilcobalamina|Vitamina B12 Metilada#mcg",
          "Vitamina C|Ácido Ascórbico",
          "Ascorbato de Cálcio|Vitamina C Tamponada",
          "Colecalciferol|Vitamina D3#UI",
          "Ergocalciferol|Vitamina D2#UI",
          "Acetato de Tocoferol|Vitamina E|Acetato de DL-Alfa Tocoferol#UI",
          "Menaquinona-7|Vitamina K2|MK-7#mcg",
          "Fitomenadiona|Vitamina K1#mcg",
          "Inositol|Vitamina B8",
          "Bitartarato de Colina|Colina",
          "Betacaroteno|Provitamina A",
          "Metilfolato|L-Metilfolato#mcg",
          "Benfotiamina"}},
        {"Minerais",
         "MP",
         "g",
         "mg",
         0.15,
         4.00,
         "",
         {"Citrato de Magnésio",
          "Cloreto de Magnésio P.A.|Cloreto de Magnésio",
          "Magnésio Quelato|Bisglicinato de Magnésio",
          "Óxido de Magnésio",
          "Carbonato de Cálcio",
          "Citrato de Cálcio",
          "Cálcio Quelato|Bisglicinato de Cálcio",
          "Zinco Quelato|Bisglicinato de Zinco",
          "Sulfato de Zinco",
          "Picolinato de Cromo|Cromo#mcg",
          "Selênio Quelato|Selenometionina#mcg",
          "Ferro Quelato|Bisglicinato Ferroso",
          "Sulfato Ferroso",
          "Iodeto de Potássio#mcg",
          "Cloreto de Potássio",
          "Citrato de Potássio",
          "Bicarbonato de Sódio",
          "Lítio Quelato#mcg",
          "Manganês Quelato",
          "Cobre Quelato#mcg",
          "Molibdênio Quelato#mcg",
          "Boro Quelato#mcg",
          "Silício Orgânico|Monometilsilanotriol",
          "Vanádio Quelato#mcg"}},
        {"Aminoácidos e nutracêuticos",
         "MP",
         "g",
         "mg",
         0.30,
         9.00,
         "",
         {"L-Carnitina|Carnitina",
          "L-Glutamina|Glutamina",
          "L-Arginina|Arginina",
          "L-Lisina|Lisina",
          "L-Triptofano|Triptofano",
          "L-Teanina|Teanina",
          "L-Tirosina|Tirosina",
          "Taurina",
          "Glicina",
          "N-Acetilcisteína|NAC|Acetilcisteína",
          "Creatina Monoidratada|Creatina",
          "Beta-Alanina",
          "BCAA|Aminoácidos de Cadeia Ramificada",
          "Coenzima Q10|Ubiquinona|CoQ10",
          "Ácido Alfa-Lipóico|Ácido Tióctico",
          "Resveratrol",
          "Quercetina",
          "Colágeno Hidrolisado|Colágeno",
          "Colágeno Tipo II Não Desnaturado|UC-II",
          "Ácido Hialurônico Oral",
          "Glucosamina Sulfato|Sulfato de Glucosamina",
          "Condroitina Sulfato|Sulfato de Condroitina",
          "MSM|Metilsulfonilmetano",
          "Melatonina",
          "5-HTP|5-Hidroxitriptofano",
          "Ômega 3|Óleo de Peixe",
          "Luteína",
          "Licopeno",
          "Zeaxantina",
          "Astaxantina",
          "Piperina",
          "Cafeína Anidra|Cafeína",
          "Picnogenol|Extrato de Pinus Pinaster"}},
        {"Fitoterápicos",
         "MP",
         "g",
         "mg",
         0.20,
         5.00,
         "",
         {"Ginkgo Biloba Extrato Seco|Ginkgo Biloba",
          "Panax Ginseng Extrato Seco|Ginseng",
          "Valeriana Extrato Seco|Valeriana",
          "Passiflora Extrato Seco|Maracujá|Passiflora",
          "Melissa Extrato Seco|Erva-cidreira",
          "Camomila Extrato Seco|Camomila",
          "Cúrcuma Extrato Seco|Curcumina|Açafrão-da-terra",
          "Gengibre Extrato Seco|Gengibre",
          "Castanha da Índia Extrato Seco|Castanha da Índia",
          "Cáscara Sagrada Extrato Seco|Cáscara Sagrada",
          "Sene Extrato Seco|Sene",
          "Garcinia Cambogia Extrato Seco|Garcinia",
          "Chá Verde Extrato Seco|Camellia Sinensis",
          "Hibisco Extrato Seco|Hibisco",
          "Cavalinha Extrato Seco|Cavalinha",
          "Alcachofra Extrato Seco|Alcachofra",
          "Cardo Mariano Extrato Seco|Silimarina",
          "Espinheira Santa Extrato Seco|Espinheira Santa",
          "Rhodiola Rosea Extrato Seco|Rhodiola",
          "Ashwagandha Extrato Seco|Withania Somnifera",
          "Maca Peruana Extrato Seco|Maca Peruana",
          "Tribulus Terrestris Extrato Seco|Tribulus",
          "Saw Palmetto Extrato Seco|Serenoa Repens",
          "Cranberry Extrato Seco|Cranberry",
          "Unha de Gato Extrato Seco|Unha de Gato",
          "Boswellia Serrata Extrato Seco|Boswellia",
          "Garra do Diabo Extrato Seco|Garra do Diabo",
          "Equinácea Extrato Seco|Equinácea",
          "Própolis Extrato Seco|Própolis",
          "Mulungu Extrato Seco|Mulungu",
          "Erva de São João Extrato Seco|Hipérico",
          "Centella Asiática Extrato Seco",
          "Citrus Aurantium Extrato Seco|Laranja Amarga",
          "Berberina",
          "Spirulina",
          "Chlorella",
          "Psyllium|Plantago Ovata",
          "Faseolamina|Phaseolus Vulgaris"}},
        {"Ácidos e despigmentantes",
         "MP",
         "g",
         "%",
         0.50,
         40.00,
         "",
         {"Ácido Glicólico",
          "Ácido Retinóico|Tretinoína",
          "Ácido Salicílico",
          "Ácido Kójico",
          "Ácido Azelaico",
          "Ácido Mandélico",
          "Ácido Lático|Ácido Láctico",
          "Ácido Fítico",
          "Ácido Tranexâmico",
          "Ácido Hialurônico|Hialuronato de Sódio",
          "Ácido Ferúlico",
          "Ácido Lactobiônico",
          "Ácido Tricloroacético|ATA",
          "Ácido Pirúvico",
          "Hidroquinona",
          "Alfa-Arbutin|Arbutin",
          "Ascorbil Fosfato de Magnésio|Vitamina C Fosfato",
          "Tetraisopalmitato de Ascorbila|Vitamina C Lipossolúvel",
          "Adapaleno",
          "Peróxido de Benzoíla",
          "Resorcina|Resorcinol",
          "Enxofre Precipitado|Enxofre",
          "Ureia|Uréia",
          "Alantoína",
          "Pantenol|D-Pantenol|Dexpantenol",
          "Retinol",
          "Cisteamina",
          "Dimetilaminoetanol|DMAE",
          "Idebenona"}},
        {"Ativos cosméticos",
         "MP",
         "g",
         "%",
         1.00,
         60.00,
         "",
         {"Matrixyl 3000|Palmitoil Pentapeptídeo", "Argireline|Acetil Hexapeptídeo-3", "Haloxyl", "Eyeliss", "Belides",
          "Melawhite", "Ceramidas|Ceramida", "Elastina Hidrolisada", "Proteína do Trigo Hidrolisada",
          "Alfa-Bisabolol|Bisabolol", "Lactato de Amônio", "Silanol|Silício Orgânico Tópico", "Dióxido de Titânio",
          "Óxido de Zinco", "Benzofenona-3|Oxibenzona", "Metoxicinamato de Octila|Octinoxato", "Octocrileno",
          "Avobenzona", "Tinosorb S|Bemotrizinol"}},
        {"Ativos capilares",
         "MP",
         "g",
         "%",
         2.00,
         50.00,
         "",
         {"Procapil", "Redensyl", "Anagain", "Capixyl", "Trichogen", "Auxina Tricógena", "Alfaestradiol",
          "Piritionato de Zinco|Zinco Piritiona", "Ciclopirox Olamina", "Climbazol", "Coaltar|Alcatrão de Hulha"}},
        {"Medicamentos",
         "MP",
         "g",
         "mg",
         0.50,
         25.00,
         "",
         {"Minoxidil",
          "Finasterida",
          "Espironolactona",
          "Cetoconazol",
          "Clotrimazol",
          "Nitrato de Miconazol|Miconazol",
          "Cloridrato de Terbinafina|Terbinafina",
          "Fluconazol",
          "Itraconazol",
          "Metronidazol",
          "Fosfato de Clindamicina|Clindamicina",
          "Eritromicina",
          "Acetato de Hidrocortisona|Hidrocortisona",
          "Valerato de Betametasona|Betametasona",
          "Acetato de Dexametasona|Dexametasona",
          "Propionato de Clobetasol|Clobetasol",
          "Furoato de Mometasona|Mometasona",
          "Diclofenaco Sódico",
          "Diclofenaco Dietilamônio",
          "Ibuprofeno",
          "Piroxicam",
          "Cetoprofeno",
          "Naproxeno",
          "Paracetamol|Acetaminofeno",
          "Dipirona Sódica|Metamizol|Dipirona",
          "Cloridrato de Lidocaína|Lidocaína",
          "Prilocaína",
          "Cânfora",
          "Mentol",
          "Salicilato de Metila",
          "Capsaicina",
          "Omeprazol",
          "Domperidona",
          "Loratadina",
          "Desloratadina",
          "Dicloridrato de Cetirizina|Cetirizina",
          "Fexofenadina",
          "Cloridrato de Metformina|Metformina",
          "Diosmina",
          "Hesperidina",
          "Alopurinol",
          "Sinvastatina",
          "Losartana Potássica|Losartana",
          "Hidroclorotiazida",
          "Furosemida"}},
        {"Psicotrópicos",
         "MP",
         "g",
         "mg",
         2.00,
         30.00,
         "C1",
         {"Cloridrato de Fluoxetina|Fluoxetina", "Cloridrato de Sertralina|Sertralina",
          "Cloridrato de Bupropiona|Bupropiona", "Topiramato"}},
        {"Óleos e manteigas",
         "MP",
         "mL",
         "mL",
         0.05,
         3.00,
         "",
         {"Óleo de Rosa Mosqueta",
          "Óleo de Semente de Uva",
          "Óleo de Amêndoas Doces|Óleo de Amêndoas",
          "Óleo de Argan",
          "Óleo de Jojoba",
          "Óleo de Coco|Óleo de Coco Fracionado",
          "Óleo de Abacate",
          "Óleo de Macadâmia",
          "Óleo de Girassol",
          "Óleo de Melaleuca|Tea Tree|Óleo de Tea Tree",
          "Óleo Essencial de Lavanda|Lavanda",
          "Óleo Essencial de Alecrim|Alecrim",
          "Óleo Essencial de Hortelã-pimenta|Hortelã-pimenta",
          "Óleo Essencial de Eucalipto|Eucalipto",
          "Óleo Essencial de Laranja Doce",
          "Óleo Essencial de Capim-limão|Capim-limão",
          "Óleo de Prímula|Óleo de Prímula da Noite",
          "Óleo de Borragem",
          "Óleo de Linhaça",
          "Manteiga de Karité|Karité|Shea Butter#g",
          "Manteiga de Cacau#g",
          "Manteiga de Cupuaçu#g",
          "Óleo Mineral|Vaselina Líquida|Parafina Líquida"}},
        {"Extratos glicólicos",
         "MP",
         "mL",
         "%",
         0.05,
         1.20,
         "",
         {"Extrato Glicólico de Aloe Vera|Aloe Vera|Babosa",
          "Extrato Glicólico de Camomila",
          "Extrato Glicólico de Calêndula|Calêndula",
          "Extrato Glicólico de Hamamélis|Hamamélis",
          "Extrato Glicólico de Arnica|Arnica",
          "Extrato Glicólico de Centella Asiática|Centella Asiática",
          "Extrato Glicólico de Ginkgo Biloba",
          "Extrato Glicólico de Chá Verde",
          "Extrato Glicólico de Alecrim",
          "Extrato Glicólico de Jaborandi|Jaborandi",
          "Extrato Glicólico de Confrei|Confrei",
          "Extrato Glicólico de Pepino|Pepino",
          "Extrato Glicólico de Algas|Algas Marinhas",
          "Extrato Glicólico de Hera|Hera",
          "Extrato Glicólico de Castanha da Índia",
          "Extrato Glicólico de Guaraná|Guaraná",
          "Extrato Glicólico de Malva|Malva",
          "Extrato Glicólico de Própolis",
          "Extrato Glicólico de Romã|Romã",
          "Extrato Glicólico de Aveia|Aveia",
          "Extrato Glicólico de Urtiga|Urtiga",
          "Extrato Glicólico de Bardana|Bardana"}},
        {"Excipientes",
         "EXC",
         "g",
         "mg",
         0.02,
         0.80,
         "",
         {"Excipiente Padrão para Cápsulas|Excipiente Padrão",
          "Celulose Microcristalina|Avicel",
          "Amido de Milho|Amido",
          "Lactose Monoidratada|Lactose",
          "Estearato de Magnésio",
          "Dióxido de Silício Coloidal|Aerosil",
          "Talco Farmacêutico|Talco",
          "Fosfato de Cálcio Dibásico",
          "Manitol",
          "Croscarmelose Sódica",
          "Lauril Sulfato de Sódio",
          "Maltodextrina",
          "Cápsula Gelatinosa Incolor nº 0|Cápsula nº 0#un",
          "Cápsula Gelatinosa Incolor nº 1|Cápsula nº 1#un",
          "Cápsula Gelatinosa Incolor nº 2|Cápsula nº 2#un",
          "Cápsula Vegetal nº 0|Cápsula de HPMC#un",
          "Metilparabeno|Nipagin#%",
          "Propilparabeno|Nipazol#%",
          "Fenoxietanol#%",
          "BHT|Butil-hidroxitolueno#%",
          "EDTA Dissódico#%",
          "Metabissulfito de Sódio#%",
          "Sorbato de Potássio#%",
          "Benzoato de Sódio#%",
          "Sacarina Sódica#%",
          "Sucralose#%",
          "Estévia|Stevia#%",
          "Aroma de Morango#%",
          "Aroma de Laranja#%",
          "Aroma de Tutti-frutti#%"}},
        {"Veículos e bases",
         "VEI",
         "g",
         "g",
         0.02,
         0.30,
         "",
         {"Creme Base Não Iônico|Creme Não Iônico|Base Creme",
          "Creme Base Lanette|Lanette",
          "Loção Base Não Iônica|Loção Não Iônica#mL",
          "Gel de Natrosol|Hidroxietilcelulose Gel",
          "Gel de Carbopol|Carbopol Gel",
          "Gel-creme Base|Gel Creme",
          "Sérum Base|Base Sérum#mL",
          "Pomada Base|Vaselina Sólida|Petrolato",
          "Shampoo Base|Base Shampoo#mL",
          "Condicionador Base#mL",
          "Sabonete Líquido Base|Base Sabonete Líquido#mL",
          "Loção Capilar Base|Loção Tônica Capilar#mL",
          "Solução Hidroalcoólica#mL",
          "Xarope Simples|Xarope Base#mL",
          "Suspensão Oral Base|Veículo Suspensão#mL",
          "Solução Oral Base#mL",
          "Base Protetor Solar|Protetor Solar Base",
          "Bastão Labial Base",
          "Glicerina|Glicerol",
          "Propilenoglicol",
          "Álcool Etílico 96%|Etanol#mL",
          "Água Purificada|Água Destilada#mL",
          "Água de Rosas#mL",
          "Ciclometicone|Silicone Volátil",
          "Dimeticone|Silicone"}},
        {"Embalagens",
         "EMB",
         "un",
         "un",
         0.30,
         4.50,
         "",
         {"Pote 30 g", "Pote 60 g", "Pote 120 g", "Frasco Âmbar 30 mL", "Frasco Âmbar 100 mL", "Frasco Pump 50 mL",
          "Bisnaga 30 g", "Frasco Conta-gotas 30 mL", "Frasco Spray 60 mL", "Pote para Cápsulas 60 un"}},
    };
    // Returns a reference to the static list; callers may keep it.
    return list;
}

// Assigned round-robin: the component at index i gets entry i modulo the list size.
const char* const Manufacturers[] = {"Galena",     "Fagron", "Infinity Pharma", "Pharma Nostra", "Purifarma",
                                     "Henrifarma", "Deg",    "Florien",         "Mapric",        "Viafarma"};

// Assigned round-robin like Manufacturers, with its own list size.
const char* const Suppliers[] = {"Distribuidora Farmacêutica Paulista", "Central de Insumos do Sul",
                                 "Insumos Magistrais Ltda.", "Fornecedora Brasil Química", "Ativa Distribuição"};

// Pairs that must not go into the same formula: the first is the substance, the second the component.
// Each is stored in both directions.
const std::pair<const char*, const char*> Incompatibilities[] = {
    {"Peróxido de Benzoíla", "Ácido Retinóico"},
    {"Peróxido de Benzoíla", "Hidroquinona"},
    {"Peróxido de Benzoíla", "Vitamina C"},
    {"Peróxido de Benzoíla", "Adapaleno"},
    {"Ácido Retinóico", "Ácido Glicólico"},
    {"Ácido Retinóico", "Ácido Salicílico"},
    {"Retinol", "Ácido Glicólico"},
    {"Vitamina C", "Nicotinamida"},
    {"Vitamina C", "Cobre Quelato"},
    {"Vitamina C", "Gel de Carbopol"},
    {"Vitamina C", "Benzoato de Sódio"},
    {"Sulfato Ferroso", "Carbonato de Cálcio"},
    {"Sulfato Ferroso", "Citrato de Cálcio"},
    {"Ferro Quelato", "Carbonato de Cálcio"},
    {"Ferro Quelato", "Cálcio Quelato"},
    {"Ferro Quelato", "Zinco Quelato"},
    {"Sulfato de Zinco", "Sulfato Ferroso"},
    {"Cobre Quelato", "Zinco Quelato"},
    {"Metronidazol", "Álcool Etílico 96%"},
    {"Cetoconazol", "Omeprazol"},
    {"5-HTP", "Cloridrato de Fluoxetina"},
    {"5-HTP", "Cloridrato de Sertralina"},
    {"L-Triptofano", "Cloridrato de Fluoxetina"},
    {"L-Triptofano", "Cloridrato de Sertralina"},
    {"Erva de São João Extrato Seco", "Cloridrato de Fluoxetina"},
    {"Erva de São João Extrato Seco", "Cloridrato de Sertralina"},
    {"Ginkgo Biloba Extrato Seco", "Ibuprofeno"},
    {"Cloreto de Potássio", "Espironolactona"},
    {"Cloreto de Potássio", "Losartana Potássica"},
    {"Gel de Carbopol", "Ácido Glicólico"},
    {"Gel de Carbopol", "Ácido Salicílico"},
    {"Mentol", "Cânfora"},
    {"Óxido de Zinco", "Ácido Salicílico"},
};

// One register entry, expanded from a family entry by components(). It is the shared record that
// the register, synonym, incompatibility and formula inserts all read.
struct Component
{
    // Five-digit zero-padded position in components(), starting at "00001"; it is written as
    // COMPONEN.CODIGO and referenced by synonyms, incompatibilities and formula items.
    QString code;
    QString name;
    QString group;
    // The family's display name.
    QString family;
    QString stockUnit;
    // Family sale unit, or the text after '#' in the entry.
    QString saleUnit;
    // Price of one stock unit, rounded to cents. itemPrice scales it to sale units, and
    // insertComponentRegister derives the cost from it.
    double pricePerStockUnit = 0;
    // Empty for free-sale components. A non-empty list makes CONTROLADA "S" and fills LISTA, and
    // an empty list leaves LISTA null.
    QString controlledList;
    // Alternate names after the first '|'. Each becomes a SINONIMO row and an index key in
    // componentNamed.
    QStringList synonyms;
};

// A small deterministic generator, so that every installation holds the same data.
class Sequence
{
public:
    // Any seed is accepted, including zero; the same seed yields the same stream.
    explicit Sequence(quint32 seed) : state_(seed) {}
    // Advances a linear congruential state modulo 2^32 and returns its upper 24 bits, so results
    // lie in [0, 2^24).
    quint32 next()
    {
        // Unsigned arithmetic wraps, which provides the modulo 2^32 without an explicit mask.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of this kind of generator cycle with short periods, so they are shifted
        // away.
        return state_ >> 8;
    }
    // In [0, 1).
    double unit() { return double(next() % 1000000u) / 1000000.0; }
    // Returns a value in [0, bound). The bound must be positive, because zero would make the
    // modulo divide by zero.
    int below(int bound) { return int(next() % quint32(bound)); }

private:
    // The whole generator state; each call to next(), unit() or below() advances it once, so the
    // order of calls decides every later value.
    quint32 state_;
};

// Rounds half away from zero to two decimals. For example, 3.14159 becomes 314.159, rounds to 314,
// and returns 3.14. The result is still a binary double, so it may not be exactly representable.
double round2(double value)
{
    // std::round rather than a cast, so negative and .5 values round symmetrically instead of
    // truncating.
    return std::round(value * 100.0) / 100.0;
}

// Converts a double into a scaled integer Value. For example, exact(12.5, 2) gives 1250 at scale
// 2, and exact(2.5, 8) gives 250000000 at scale 8. llround keeps a product such as 28.999999 from
// truncating to 28.
Value exact(double value, int scale)
{
    return Value::integer(std::llround(value * std::pow(10.0, scale)), scale);
}

// Maps empty text to SQL null, so free-sale components get a null LISTA and templates without an
// observation get a null OBSERVACAO.
Value textOrNull(const QString& text)
{
    return text.isEmpty() ? Value::null() : Value::text(text);
}

// The tables hold accented UTF-8 literals, so every char* reaches Qt through this helper.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Expands every family entry into a Component once and keeps the result for the program's
// lifetime; codes, names and prices are fixed by the table order.
const std::vector<Component>& components()
{
    // Immediately invoked lambda, so the static is initialized in one step; if it throws, the next
    // call tries the initialization again.
    static const std::vector<Component> list = [] {
        std::vector<Component> result;
        // Fixed seed, and each component consumes exactly two unit() draws in table order. Adding
        // an entry therefore shifts the prices of every component after it.
        Sequence random(20240315u);
        QSet<QString> names;
        for (const Family& family : families()) {
            for (const char* entry : family.entries) {
                QString text = u(entry);
                Component c;
                c.saleUnit = u(family.saleUnit);
                // Splits off an optional sale unit. "Biotina|Vitamina B7|Vitamina H#mcg" gives
                // sale unit "mcg" and leaves "Biotina|Vitamina B7|Vitamina H".
                const qsizetype hash = text.indexOf(u'#');
                if (hash >= 0) {
                    c.saleUnit = text.mid(hash + 1);
                    text.truncate(hash);
                }
                // Continuing that example, the name is "Biotina" and the synonyms are "Vitamina
                // B7" and "Vitamina H". An entry without '|' gets an empty synonym list.
                QStringList parts = text.split(u'|');
                c.name = parts.takeFirst();
                c.synonyms = parts;
                c.group = u(family.group);
                c.family = u(family.family);
                c.stockUnit = u(family.stockUnit);
                c.controlledList = u(family.controlledList);
                // For Vitaminas (0.40 to 6.00), draws of 0.5 and 0.5 give 0.40 + 5.60 × 0.25 =
                // 1.80. Two draws multiplied keep most prices near the low end.
                c.pricePerStockUnit =
                    round2(family.lowPrice + (family.highPrice - family.lowPrice) * random.unit() * random.unit());
                // Names are compared after upper-casing, so two entries differing only in case
                // would also be rejected. Synonyms are not checked here; insertComponentRegister
                // checks them.
                if (names.contains(platform::upperAscii(c.name)))
                    throw std::logic_error("duplicate component " + c.name.toStdString());
                names.insert(platform::upperAscii(c.name));
                // One-based position padded to width 5 with '0': the first component gets "00001",
                // the 123rd gets "00123".
                c.code = QStringLiteral("%1").arg(result.size() + 1, 5, 10, QLatin1Char('0'));
                result.push_back(std::move(c));
            }
        }
        return result;
    }();
    return list;
}

// The component a name or synonym stands for.
const Component& componentNamed(const QString& name)
{
    // Maps every name and synonym to a position in components(). Keys are exact and
    // case-sensitive, unlike the upper-cased duplicate checks. QHash::insert replaces an existing
    // key, so a repeated synonym resolves to the later component.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        const auto& list = components();
        for (int i = 0; i < int(list.size()); ++i) {
            result.insert(list[i].name, i);
            for (const QString& synonym : list[i].synonyms)
                result.insert(synonym, i);
        }
        return result;
    }();
    // Lookup is by exact spelling; template and incompatibility tables must use a name or synonym
    // exactly as written in the families.
    const auto found = index.find(name);
    // An unknown name throws logic_error carrying that name, which aborts whichever insert is
    // running.
    if (found == index.end())
        throw std::logic_error("no component named " + name.toStdString());
    // Reference into the static vector, valid for the program's lifetime.
    return components()[size_t(*found)];
}

// ---------------------------------------------------------------------------------------------------------
// Demonstration formulas. Topical items are in % of the vehicle, capsule items per capsule; the vehicle or
// excipient completes the formula ("qsp") and is stored last, as the item entry orders it.

struct ItemSpec
{
    // A component name or synonym resolved through componentNamed. The same text is also stored as
    // the item's COMPONENTE, so an item chosen by a synonym keeps that spelling.
    const char* component;
    // Paired with unit; with a null unit, it counts the component's sale unit.
    double quantity;
    const char* unit; // nullptr: the component's sale unit
};

// Only Capsules changes the output of insertDemoFormulas: it sets QDECAPSULAS instead of
// VOLUMETOTAL, uses "caps" in the name and selects the capsule procedure texts. Topical and Liquid
// are written alike.
enum class Kind { Topical, Capsules, Liquid };

// One demonstration formula, written once for every entry of sizes, with its items followed by a
// completing vehicle.
struct Template
{
    // Base name; " - <size> <unit>" is appended and the result normalized, and it must stay within
    // 50 characters and be unique ignoring case.
    const char* name;
    // Matches a FormRow name and is written to FORMULAS.FORMAFARMA.
    const char* form;
    // One of the Uses strings, written to FORMULAS.USO.
    const char* use;
    // Written to FORMULAS.GRUPO; the items take their group from their component instead.
    const char* group;
    Kind kind;
    const char* unit; // FORMULAS.UNIDADE, as the entry stores it (lower case)
    // One formula per entry; each shared size list below has four entries, so each template yields
    // four formulas.
    std::vector<int> sizes;
    std::vector<ItemSpec> items;
    const char* vehicle; // completes the formula, unit "qsp"
    // Price of the first size. Each later size adds 45 % of it, as traced in insertDemoFormulas.
    double basePrice;
    // Written unchanged to FORMULAS.VALIDADE.
    const char* validity;
    // Written to POSOLOGIA and also appended as the second line of the label.
    const char* dosage;
    // An empty string becomes a null OBSERVACAO.
    const char* observation;
    // First line of ROTULO, joined to dosage by CRLF.
    const char* label;
};

// Size lists shared by templates; the numbers are amounts in the template's unit (g or ml) or
// capsule counts.
const std::vector<int> Jars = {15, 30, 45, 60};
const std::vector<int> Tubes = {30, 50, 60, 100};
const std::vector<int> Bottles = {100, 150, 200, 250};
const std::vector<int> Droppers = {10, 20, 30, 50};
const std::vector<int> Capsules = {30, 60, 90, 120};

// Built once. Template order and count decide which formula codes each template receives after the
// existing maximum: with N codes already present, the first template's four sizes get N+1 to N+4.
const std::vector<Template>& templates()
{
    static const std::vector<Template> list = {
        // Creams
        {"Creme clareador com hidroquinona 4%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Hidroquinona", 4, nullptr}, {"Metabissulfito de Sódio", 0.2, nullptr}, {"BHT", 0.1, nullptr}},
         "Creme Base Não Iônico",
         38.0,
         "2 meses",
         "Aplicar à noite sobre as manchas, com o rosto limpo.",
         "Evitar exposição ao sol; usar filtro solar durante o dia.",
         "Uso externo. Aplicar à noite."},
        {"Creme com acido retinoico 0,05%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Ácido Retinóico", 0.05, nullptr}, {"BHT", 0.05, nullptr}},
         "Creme Base Não Iônico",
         42.0,
         "3 meses",
         "Aplicar fina camada à noite, evitando a área dos olhos.",
         "Pode causar descamação e vermelhidão nas primeiras semanas.",
         "Uso externo. Proteger da luz."},
        {"Creme hidratante com ureia 10%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Ureia", 10, nullptr}, {"Alantoína", 0.5, nullptr}, {"Pantenol", 2, nullptr}},
         "Creme Base Lanette",
         29.0,
         "6 meses",
         "Aplicar duas vezes ao dia nas áreas ressecadas.",
         "",
         "Uso externo."},
        {"Creme antirrugas com matrixyl 3000",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Matrixyl 3000", 5, nullptr}, {"Argireline", 5, nullptr}, {"Ácido Hialurônico", 1, nullptr}},
         "Creme Base Não Iônico",
         79.0,
         "3 meses",
         "Aplicar no rosto e pescoço pela manhã e à noite.",
         "",
         "Uso externo. Conservar em local fresco."},
        {"Creme para area dos olhos",
         "Gel-creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Eyeliss", 3, nullptr}, {"Haloxyl", 3, nullptr}, {"Fitomenadiona", 1, "%"}, {"Cafeína Anidra", 1, "%"}},
         "Gel-creme Base",
         68.0,
         "3 meses",
         "Aplicar ao redor dos olhos com leves batidas, pela manhã e à noite.",
         "Não aplicar dentro dos olhos.",
         "Uso externo."},
        {"Creme antifungico com cetoconazol 2%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Cetoconazol", 2, "%"}, {"Metabissulfito de Sódio", 0.1, nullptr}},
         "Creme Base Lanette",
         32.0,
         "3 meses",
         "Aplicar nas lesões uma a duas vezes ao dia.",
         "Manter o tratamento por duas semanas.",
         "Uso externo."},
        {"Creme para assaduras com oxido de zinco",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Óxido de Zinco", 10, "%"},
          {"Alantoína", 1, nullptr},
          {"Vitamina A Palmitato", 1, "%"},
          {"Pantenol", 2, nullptr}},
         "Creme Base Lanette",
         27.0,
         "6 meses",
         "Aplicar a cada troca de fralda.",
         "",
         "Uso externo."},
        {"Creme anti-inflamatorio com diclofenaco",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Diclofenaco Dietilamônio", 1.16, "%"}, {"Mentol", 0.5, "%"}},
         "Creme Base Não Iônico",
         31.0,
         "3 meses",
         "Massagear o local dolorido três vezes ao dia.",
         "",
         "Uso externo."},
        {"Creme com hidrocortisona 1%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Acetato de Hidrocortisona", 1, "%"}},
         "Creme Base Lanette",
         26.0,
         "3 meses",
         "Aplicar fina camada duas vezes ao dia por até sete dias.",
         "Venda sob prescrição médica.",
         "Uso externo."},
        {"Creme clareador triplo",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Hidroquinona", 4, nullptr},
          {"Tretinoína", 0.025, nullptr},
          {"Acetato de Dexametasona", 0.1, "%"},
          {"BHT", 0.1, nullptr}},
         "Creme Base Não Iônico",
         55.0,
         "1 mes",
         "Aplicar à noite sobre as manchas, conforme orientação médica.",
         "Fórmula de Kligman modificada. Proteger da luz.",
         "Uso externo. Venda sob prescrição médica."},
        {"Creme para estrias com rosa mosqueta",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Óleo de Rosa Mosqueta", 5, "%"},
          {"Extrato Glicólico de Centella Asiática", 5, nullptr},
          {"Acetato de Tocoferol", 2, "%"}},
         "Creme Base Não Iônico",
         36.0,
         "3 meses",
         "Massagear as áreas com estrias duas vezes ao dia.",
         "",
         "Uso externo."},
        {"Creme firmador com dmae 5%",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"DMAE", 5, nullptr}, {"Ácido Hialurônico", 0.5, nullptr}},
         "Creme Base Não Iônico",
         45.0,
         "3 meses",
         "Aplicar no rosto e pescoço pela manhã.",
         "",
         "Uso externo."},
        // Gels
        {"Gel secativo com acido salicilico 2%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Ácido Salicílico", 2, nullptr}, {"Extrato Glicólico de Hamamélis", 5, nullptr}},
         "Gel de Natrosol",
         24.0,
         "3 meses",
         "Aplicar sobre as espinhas à noite.",
         "",
         "Uso externo."},
        {"Gel com acido glicolico 10%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Ácido Glicólico", 10, nullptr}},
         "Gel de Natrosol",
         28.0,
         "3 meses",
         "Aplicar à noite; iniciar em dias alternados.",
         "Pode arder nos primeiros dias.",
         "Uso externo."},
        {"Gel com peroxido de benzoila 5%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Peróxido de Benzoíla", 5, nullptr}},
         "Gel de Carbopol",
         26.0,
         "2 meses",
         "Aplicar nas lesões uma vez ao dia.",
         "Pode descolorir tecidos e cabelos.",
         "Uso externo."},
        {"Gel com clindamicina 1%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Fosfato de Clindamicina", 1, "%"}},
         "Gel de Natrosol",
         33.0,
         "1 mes",
         "Aplicar nas lesões duas vezes ao dia.",
         "Venda sob prescrição médica.",
         "Uso externo."},
        {"Gel com metronidazol 0,75%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Metronidazol", 0.75, "%"}},
         "Gel de Natrosol",
         34.0,
         "2 meses",
         "Aplicar nas áreas afetadas duas vezes ao dia.",
         "",
         "Uso externo."},
        {"Gel de arnica com mentol",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Bottles,
         {{"Extrato Glicólico de Arnica", 10, nullptr}, {"Mentol", 0.5, "%"}, {"Salicilato de Metila", 5, "%"}},
         "Gel de Natrosol",
         25.0,
         "6 meses",
         "Massagear o local até a absorção.",
         "",
         "Uso externo."},
        {"Gel redutor de medidas com cafeina",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Bottles,
         {{"Cafeína Anidra", 5, "%"},
          {"Extrato Glicólico de Hera", 5, nullptr},
          {"Extrato Glicólico de Algas", 5, nullptr},
          {"Extrato Glicólico de Castanha da Índia", 3, nullptr}},
         "Gel de Natrosol",
         39.0,
         "3 meses",
         "Massagear abdômen, culotes e coxas duas vezes ao dia.",
         "",
         "Uso externo."},
        {"Gel com adapaleno 0,1%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Adapaleno", 0.1, nullptr}},
         "Gel de Carbopol",
         48.0,
         "3 meses",
         "Aplicar à noite no rosto limpo.",
         "Venda sob prescrição médica.",
         "Uso externo."},
        {"Gel clareador com acido kojico 2%",
         "Gel",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Ácido Kójico", 2, nullptr}, {"Alfa-Arbutin", 2, nullptr}, {"Metabissulfito de Sódio", 0.1, nullptr}},
         "Gel de Natrosol",
         41.0,
         "2 meses",
         "Aplicar à noite sobre as manchas.",
         "",
         "Uso externo."},
        {"Gel-creme com vitamina c 10%",
         "Gel-creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Vitamina C Fosfato", 10, nullptr}, {"Ácido Hialurônico", 1, nullptr}},
         "Gel-creme Base",
         52.0,
         "2 meses",
         "Aplicar pela manhã antes do filtro solar.",
         "",
         "Uso externo."},
        // Lotions
        {"Locao hidratante corporal",
         "Loção",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Ureia", 5, nullptr},
          {"Óleo de Amêndoas Doces", 5, "%"},
          {"Manteiga de Karité", 3, "%"},
          {"Pantenol", 1, nullptr}},
         "Loção Base Não Iônica",
         34.0,
         "6 meses",
         "Aplicar no corpo após o banho.",
         "",
         "Uso externo."},
        {"Locao capilar com minoxidil 5%",
         "Loção",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Minoxidil", 5, "%"}, {"Propilenoglicol", 10, "%"}},
         "Loção Capilar Base",
         49.0,
         "3 meses",
         "Aplicar 1 mL no couro cabeludo seco duas vezes ao dia.",
         "Venda sob prescrição médica.",
         "Uso externo. Inflamável."},
        {"Locao capilar antiqueda",
         "Loção",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Procapil", 3, nullptr}, {"Redensyl", 3, nullptr}, {"Jaborandi", 5, nullptr}, {"Pantenol", 1, nullptr}},
         "Loção Capilar Base",
         89.0,
         "3 meses",
         "Aplicar no couro cabeludo à noite, massageando.",
         "",
         "Uso externo."},
        {"Locao com finasterida 0,1% e minoxidil",
         "Solução",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Droppers,
         {{"Finasterida", 0.1, "%"}, {"Minoxidil", 5, "%"}},
         "Solução Hidroalcoólica",
         64.0,
         "3 meses",
         "Aplicar 1 mL no couro cabeludo uma vez ao dia.",
         "Venda sob prescrição médica.",
         "Uso externo."},
        {"Locao calmante pos-sol",
         "Loção",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Aloe Vera", 10, nullptr}, {"Alfa-Bisabolol", 0.5, nullptr}, {"Pantenol", 2, nullptr}, {"Mentol", 0.2, "%"}},
         "Loção Base Não Iônica",
         30.0,
         "3 meses",
         "Aplicar na pele após a exposição ao sol.",
         "",
         "Uso externo. Conservar em geladeira."},
        // Serums
        {"Serum com vitamina c 20%",
         "Sérum",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Droppers,
         {{"Vitamina C", 20, "%"}, {"Ácido Ferúlico", 0.5, nullptr}, {"Acetato de Tocoferol", 1, "%"}},
         "Sérum Base",
         72.0,
         "1 mes",
         "Aplicar 4 gotas no rosto pela manhã.",
         "Manter em geladeira.",
         "Uso externo. Proteger da luz."},
        {"Serum com acido hialuronico 2%",
         "Sérum",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Droppers,
         {{"Ácido Hialurônico", 2, nullptr}, {"Pantenol", 1, nullptr}, {"Niacinamida", 4, "%"}},
         "Sérum Base",
         58.0,
         "3 meses",
         "Aplicar no rosto limpo, manhã e noite.",
         "",
         "Uso externo."},
        {"Serum clareador com acido tranexamico",
         "Sérum",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Droppers,
         {{"Ácido Tranexâmico", 3, nullptr}, {"Nicotinamida", 5, "%"}, {"Alfa-Arbutin", 2, nullptr}},
         "Sérum Base",
         69.0,
         "3 meses",
         "Aplicar à noite sobre as manchas.",
         "",
         "Uso externo."},
        // Shampoos and soaps
        {"Shampoo anticaspa com cetoconazol 2%",
         "Shampoo",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Cetoconazol", 2, "%"}},
         "Shampoo Base",
         35.0,
         "6 meses",
         "Lavar os cabelos duas vezes por semana, deixando agir 5 minutos.",
         "",
         "Uso externo."},
        {"Shampoo com piritionato de zinco",
         "Shampoo",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Piritionato de Zinco", 1, nullptr}, {"Climbazol", 0.5, nullptr}},
         "Shampoo Base",
         29.0,
         "6 meses",
         "Usar em dias alternados.",
         "",
         "Uso externo."},
        {"Shampoo antiqueda com jaborandi",
         "Shampoo",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Extrato Glicólico de Jaborandi", 5, nullptr}, {"Pantenol", 1, nullptr}, {"Biotina", 0.1, "%"}},
         "Shampoo Base",
         32.0,
         "6 meses",
         "Lavar os cabelos diariamente, massageando o couro cabeludo.",
         "",
         "Uso externo."},
        {"Shampoo com coaltar 3%",
         "Shampoo",
         "CAPILAR",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Coaltar", 3, nullptr}, {"Ácido Salicílico", 2, nullptr}},
         "Shampoo Base",
         37.0,
         "6 meses",
         "Usar três vezes por semana.",
         "Pode manchar cabelos claros.",
         "Uso externo."},
        {"Sabonete liquido com acido salicilico",
         "Sabonete",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Ácido Salicílico", 2, nullptr}, {"Extrato Glicólico de Hamamélis", 3, nullptr}},
         "Sabonete Líquido Base",
         27.0,
         "6 meses",
         "Lavar o rosto pela manhã e à noite.",
         "",
         "Uso externo."},
        {"Sabonete intimo com calendula",
         "Sabonete",
         "VAGINAL",
         "MP",
         Kind::Topical,
         "ml",
         Bottles,
         {{"Calêndula", 5, nullptr}, {"Ácido Lático", 1, nullptr}},
         "Sabonete Líquido Base",
         26.0,
         "6 meses",
         "Usar na higiene íntima diária.",
         "",
         "Uso externo."},
        // Ointments
        {"Pomada cicatrizante",
         "Pomada",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Óxido de Zinco", 10, "%"}, {"Vitamina A Palmitato", 1, "%"}, {"Alantoína", 1, nullptr}},
         "Pomada Base",
         28.0,
         "6 meses",
         "Aplicar sobre a lesão duas vezes ao dia.",
         "",
         "Uso externo."},
        {"Pomada com acido salicilico 10% e ureia",
         "Pomada",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Jars,
         {{"Ácido Salicílico", 10, nullptr}, {"Ureia", 10, nullptr}},
         "Pomada Base",
         30.0,
         "6 meses",
         "Aplicar nas calosidades à noite.",
         "",
         "Uso externo."},
        // Sunscreens
        {"Protetor solar fps 30",
         "Loção",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Bottles,
         {{"Metoxicinamato de Octila", 7.5, nullptr},
          {"Benzofenona-3", 3, nullptr},
          {"Dióxido de Titânio", 3, nullptr},
          {"Octocrileno", 5, nullptr}},
         "Base Protetor Solar",
         46.0,
         "6 meses",
         "Aplicar 30 minutos antes da exposição ao sol e reaplicar.",
         "",
         "Uso externo."},
        {"Protetor solar facial com cor fps 50",
         "Creme",
         "TÓPICO",
         "MP",
         Kind::Topical,
         "g",
         Tubes,
         {{"Tinosorb S", 3, nullptr},
          {"Avobenzona", 3, nullptr},
          {"Octocrileno", 10, nullptr},
          {"Óxido de Zinco", 5, nullptr},
          {"Dióxido de Titânio", 5, nullptr}},
         "Base Protetor Solar",
         68.0,
         "6 meses",
         "Aplicar no rosto pela manhã e reaplicar a cada 2 horas.",
         "",
         "Uso externo."},
        // Capsules
        {"Vitamina d3 10.000 ui",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Colecalciferol", 10000, "UI"}},
         "Excipiente Padrão para Cápsulas",
         32.0,
         "6 meses",
         "Tomar 1 cápsula por semana.",
         "",
         "Uso interno."},
        {"Complexo b",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Vitamina B1", 50, "mg"},
          {"Riboflavina", 20, "mg"},
          {"Nicotinamida", 50, "mg"},
          {"Pantotenato de Cálcio", 50, "mg"},
          {"Cloridrato de Piridoxina", 20, "mg"},
          {"Ácido Fólico", 400, "mcg"},
          {"Cianocobalamina", 500, "mcg"}},
         "Excipiente Padrão para Cápsulas",
         36.0,
         "6 meses",
         "Tomar 1 cápsula ao dia, após o almoço.",
         "",
         "Uso interno."},
        {"Formula para cabelos e unhas",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Biotina", 2500, "mcg"},
          {"Zinco Quelato", 30, "mg"},
          {"Selênio Quelato", 100, "mcg"},
          {"N-Acetilcisteína", 200, "mg"},
          {"Silício Orgânico", 100, "mg"}},
         "Excipiente Padrão para Cápsulas",
         58.0,
         "6 meses",
         "Tomar 1 cápsula ao dia.",
         "",
         "Uso interno."},
        {"Colageno hidrolisado com vitamina c",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Colágeno Hidrolisado", 500, "mg"}, {"Ácido Ascórbico", 100, "mg"}},
         "Excipiente Padrão para Cápsulas",
         39.0,
         "6 meses",
         "Tomar 2 cápsulas ao dia.",
         "",
         "Uso interno."},
        {"Magnesio quelato 300mg",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Magnésio Quelato", 300, "mg"}},
         "Excipiente Padrão para Cápsulas",
         29.0,
         "1 ano",
         "Tomar 1 cápsula à noite.",
         "",
         "Uso interno."},
        {"Formula para o sono",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Melatonina", 3, "mg"},
          {"L-Teanina", 200, "mg"},
          {"Passiflora Extrato Seco", 200, "mg"},
          {"Magnésio Quelato", 100, "mg"}},
         "Excipiente Padrão para Cápsulas",
         47.0,
         "6 meses",
         "Tomar 1 cápsula 30 minutos antes de dormir.",
         "",
         "Uso interno."},
        {"Formula antioxidante",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Resveratrol", 100, "mg"},
          {"Coenzima Q10", 100, "mg"},
          {"Ácido Alfa-Lipóico", 200, "mg"},
          {"Vitamina E", 400, "UI"},
          {"Selênio Quelato", 50, "mcg"}},
         "Excipiente Padrão para Cápsulas",
         74.0,
         "6 meses",
         "Tomar 1 cápsula ao dia, com uma refeição.",
         "",
         "Uso interno."},
        {"Formula articular",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Glucosamina Sulfato", 500, "mg"},
          {"Condroitina Sulfato", 400, "mg"},
          {"MSM", 300, "mg"},
          {"UC-II", 40, "mg"}},
         "Excipiente Padrão para Cápsulas",
         82.0,
         "6 meses",
         "Tomar 2 cápsulas ao dia.",
         "",
         "Uso interno."},
        {"Termogenico com cafeina",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Cafeína Anidra", 200, "mg"},
          {"Chá Verde Extrato Seco", 300, "mg"},
          {"Citrus Aurantium Extrato Seco", 200, "mg"},
          {"Piperina", 10, "mg"}},
         "Excipiente Padrão para Cápsulas",
         44.0,
         "6 meses",
         "Tomar 1 cápsula pela manhã.",
         "Não tomar após as 16 horas.",
         "Uso interno."},
        {"Formula para memoria",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Ginkgo Biloba Extrato Seco", 120, "mg"},
          {"Panax Ginseng Extrato Seco", 100, "mg"},
          {"Rhodiola Rosea Extrato Seco", 200, "mg"}},
         "Excipiente Padrão para Cápsulas",
         51.0,
         "6 meses",
         "Tomar 1 cápsula ao dia.",
         "",
         "Uso interno."},
        {"Calcio com vitamina d3 e k2",
         "Cápsula",
         "ORAL",
         "MP",
         Kind::Capsules,
         "caps",
         Capsules,
         {{"Cálcio Quelato", 500, "mg"},
          {"Colecalciferol", 2000, "UI"},
          {"Menaquinona-7", 100, "mcg"},
          {"Magnésio Quelato", 100, "mg"}},
         "Excipiente Padrão para Cápsulas",
         55.0,
         "6 meses",
         "Tomar 1 cápsula ao dia, longe do ferro.",
         "",
         "Uso interno."},
        // Oral liquids
        {"Xarope expectorante com acetilcisteina",
         "Xarope",
         "ORAL",
         "VEI",
         Kind::Liquid,
         "ml",
         Bottles,
         {{"N-Acetilcisteína", 2, "%"}, {"Sucralose", 0.1, nullptr}, {"Aroma de Morango", 0.2, nullptr}},
         "Xarope Simples",
         31.0,
         "1 mes",
         "Tomar 5 mL três vezes ao dia.",
         "Agitar antes de usar.",
         "Uso interno. Agitar antes de usar."},
        {"Vitamina d3 gotas 1.000 ui",
         "Solução",
         "ORAL",
         "VEI",
         Kind::Liquid,
         "ml",
         Droppers,
         {{"Colecalciferol", 200000, "UI"}, {"BHT", 0.05, nullptr}},
         "Óleo de Coco",
         27.0,
         "Da MP",
         "Tomar 1 gota ao dia.",
         "",
         "Uso interno."},
    };
    // Returns a reference to the static list.
    return list;
}

// The two prepared inserts, reused for every formula and item row so that each is prepared only
// once per run.
struct Statements
{
    // Insert into FORMULAS with 17 positional parameters; callers pass values in exactly the
    // column order of the SQL.
    std::unique_ptr<driver::PreparedStatement> formula;
    // Insert into COMPFORM with 10 positional parameters, in the same order as its column list.
    std::unique_ptr<driver::PreparedStatement> item;
};

// Prepares both statements on the given attachment; the caller owns them through the returned
// unique_ptrs.
Statements prepareFormulaStatements(driver::Attachment& database)
{
    // The column lists fix the meaning of each position in the value lists built by
    // insertDemoFormulas and insertGeneratedFormulas.
    return {database.prepare(QStringLiteral(
                "insert into FORMULAS (CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, "
                "UNIDADE, VALIDADE, CODIGO, OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, "
                "DATAHORA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
            database.prepare(QStringLiteral(
                "insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, "
                "COMPONENTE, DATAHORA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))};
}

// Returns the single value of a max() query as an int, or 0 when there are no rows or the value is
// null, so numbering on an empty table starts at 1.
int highestCode(driver::Attachment& database, const QString& sql)
{
    // The SQL is passed in by the callers, which only use select max(...) queries.
    const driver::QueryResult result = database.query(sql);
    // An empty table makes max() return one null row; the empty checks also cover a driver
    // returning no rows at all.
    if (result.rows.empty() || result.rows[0].empty() || result.rows[0][0].isNull())
        return 0;
    // The value is narrowed to int, so codes are expected to fit in an int.
    return int(result.rows[0][0].unscaled());
}

// What an item of `quantity` sale units costs, from the price of a stock unit.
double itemPrice(const Component& component, double quantity, const QString& unit)
{
    // Starts from the price of one stock unit (gram, millilitre or unit) and divides it down to
    // one sale unit.
    double perUnit = component.pricePerStockUnit;
    // Worked example: a stock price of 2.00 per gram and 500 mg gives 2.00 / 1000 × 500 = 1.00.
    if (unit == u"mg")
        perUnit /= 1000.0;
    else if (unit == u"mcg")
        perUnit /= 1000000.0;
    else if (unit == u"UI")
        perUnit /= 100000.0;
    else if (unit == u"%")
        perUnit /= 3.0;
    // Any other unit, including "g", "mL", "un" and "qsp", uses the stock price unchanged. A 30 g
    // "qsp" vehicle therefore costs 30 times its price per gram. Unit names are compared
    // case-sensitively.
    return round2(perUnit * quantity);
}

// Deterministic timestamps: a fixed base time minus the given number of minutes. For example,
// stamp(159) is 2 h 39 min before the base, and larger arguments go further back.
QDateTime stamp(int minutesBefore)
{
    // Initialized once; the base is a local time with no explicit time zone.
    static const QDateTime base(QDate(2024, 3, 1), QTime(9, 0, 0));
    return base.addSecs(-60LL * minutesBefore);
}

} // namespace

// Produces the stored form of a formula name. It lower-cases ASCII letters, capitalizes the first
// character and the letter after a leading "vitamina ", turns apostrophes into spaces, and maps
// the listed accented letters to plain lowercase ASCII letters. For example, "Vitamina d3 gotas -
// 10 ml" keeps its text except that the 'd' becomes 'D'.
QString normalizedFormulaName(const QString& name)
{
    QString s = platform::lowerAscii(name);
    // Guards left(1) on an empty name; an empty name passes through as empty.
    if (!s.isEmpty())
        s = platform::upperAscii(s.left(1)) + s.mid(1);
    // Needs at least ten characters so there is a letter at index 9. Only the first eight
    // characters are compared, so the character at index 8 is assumed to be the separator.
    if (s.size() >= 10 && s.left(8).toLower() == u"vitamina")
        s = s.left(9) + platform::upperAscii(s.mid(9, 1)) + s.mid(10);
    // Apostrophes become spaces rather than being removed, so the length of the name does not
    // change.
    s.replace(u'\'', u' ');
    // Accent groups mapped to one ASCII letter each. Uppercase and lowercase variants both map to
    // the lowercase letter, so "Ó" and "ó" both become 'o'.
    static const std::pair<const char*, char> accents[] = {
        {"ÀÁÂÃàáâã", 'a'}, {"Çç", 'c'}, {"ÉÊéê", 'e'}, {"Íí", 'i'}, {"Ññ", 'n'}, {"ÓÔÕóôõ", 'o'}, {"ÚÛÜúûü", 'u'},
    };
    // Edits the string in place through references to its characters. Each character is tested
    // against every group, and a character matches at most one group.
    for (QChar& c : s) {
        for (const auto& [from, to] : accents) {
            if (QString::fromUtf8(from).contains(c))
                c = QChar::fromLatin1(to);
        }
    }
    return s;
}

// Built once from the same tables that insertLookupLists writes, so these lists hold the same
// strings, in the same order, as the USO, FORMAFAR and UNIDADES rows.
const LookupLists& lookupLists()
{
    static const LookupLists lists = [] {
        LookupLists l;
        for (const char* use : Uses)
            l.uses << u(use);
        for (const FormRow& form : Forms)
            l.pharmaceuticForms << u(form.name);
        for (const char* unit : Units)
            l.units << u(unit);
        return l;
    }();
    return lists;
}

// Writes the Uses, Forms and Units tables in order into USO, FORMAFAR and UNIDADES inside the
// caller's transaction; nothing is committed here.
void insertLookupLists(driver::Attachment& database, driver::Transaction& transaction)
{
    auto use = database.prepare(QStringLiteral("insert into USO (USO) values (?)"));
    // One row per string, in table order.
    for (const char* name : Uses)
        use->execute({Value::text(u(name))}, &transaction);

    auto form = database.prepare(
        QStringLiteral("insert into FORMAFAR (FORMAFARMA, CUSTOFIXO, VALIDADE, USOPADRAO, PRECOMINIMO, CODTRIBUTACAO, "
                       "FICHATECNICA, ICMSECF, ISS, CST) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const FormRow& row : Forms) {
        // Only the first five values vary per form. The tax code, technical sheet and tax fields
        // are the same constants for every row.
        form->execute({Value::text(u(row.name)), exact(row.fixedCost, 2), Value::text(u(row.validity)),
                       Value::text(u(row.defaultUse)), exact(row.minimumPrice, 2), Value::text(QStringLiteral("T01")),
                       Value::text(QStringLiteral("Manipular conforme o procedimento operacional padrão da forma "
                                                  "farmacêutica.")),
                       Value::text(QStringLiteral("18")), Value::text(QStringLiteral("5")),
                       Value::text(QStringLiteral("000"))},
                      &transaction);
    }

    // "qsp" is among these units, which the formula inserts use for the completing vehicle.
    auto unit = database.prepare(QStringLiteral("insert into UNIDADES (UNIDADE) values (?)"));
    for (const char* name : Units)
        unit->execute({Value::text(u(name))}, &transaction);
}

// Writes the whole register in three passes inside the caller's transaction: COMPONEN rows, then
// SINONIMO rows, then INCOMPAT rows in both directions. Any duplicate synonym or unknown
// incompatibility name throws, leaving the rows written so far in the uncommitted transaction for
// the caller to handle.
FillCounts insertComponentRegister(driver::Attachment& database, driver::Transaction& transaction)
{
    FillCounts counts;
    auto component = database.prepare(QStringLiteral(
        "insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, CONTROLADA, CUSTOUNITR, MULTIPLICADOR, "
        "PRECOR, QDEESTOQUE, ESTOQUECRITICO, ESTOQUEMAXIMO, FABRICANTE, FORNECEDOR, LOTE, FATORCORRECAO, "
        "DENSIDADE, VALIDADE, DCB, LISTA, UNID_VENDA, USAR_FORMPRECO, CONDARMAZENA) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A separate fixed seed from the one used for prices. Each component consumes two below()
    // draws, stock then lot, in list order.
    Sequence random(777u);
    const auto& list = components();
    for (size_t i = 0; i < list.size(); ++i) {
        const Component& c = list[i];
        // Cost is the price divided by the multiplier 2.5 written beside it; a price of 1.80 gives
        // a cost of 0.72.
        const double cost = round2(c.pricePerStockUnit / 2.5);
        // Stock quantity between 50 and 999 stock units.
        const double stock = 50 + random.below(950);
        // Components stocked in mL get density 0.98 and the amber-bottle storage text; all others
        // get 1.0 and the dry-storage text.
        const bool liquid = c.stockUnit == u"mL";
        // Values follow the 23-column order of the insert. The validity month cycles through
        // January to December by index, and the DCB text is 1000 + 7i, so index 0 gives "1000" and
        // index 1 gives "1007".
        component->execute({Value::text(c.code),
                            Value::text(c.name),
                            Value::text(c.group),
                            Value::text(c.family),
                            Value::text(c.stockUnit),
                            Value::text(c.controlledList.isEmpty() ? u("N") : u("S")),
                            exact(cost, 8),
                            exact(2.5, 8),
                            exact(c.pricePerStockUnit, 8),
                            Value::real(stock),
                            Value::real(20),
                            Value::real(1000),
                            Value::text(u(Manufacturers[i % std::size(Manufacturers)])),
                            Value::text(u(Suppliers[i % std::size(Suppliers)])),
                            Value::text(QStringLiteral("L%1/24").arg(1000 + random.below(9000))),
                            exact(1.0, 8),
                            exact(liquid ? 0.98 : 1.0, 8),
                            Value::timestamp(QDateTime(QDate(2026, 1 + int(i % 12), 1), QTime(0, 0))),
                            Value::text(QStringLiteral("%1").arg(1000 + i * 7)),
                            textOrNull(c.controlledList),
                            Value::text(c.saleUnit),
                            Value::text(u("N")),
                            Value::text(liquid ? u("Conservar em frasco âmbar, ao abrigo da luz.")
                                               : u("Conservar em local seco, à temperatura ambiente."))},
                           &transaction);
        // Counts only COMPONEN rows; synonyms and incompatibilities have their own counters.
        ++counts.components;
    }

    // Each synonym row carries the component's code and group.
    auto synonym = database.prepare(QStringLiteral("insert into SINONIMO (APELIDO, CODIGO, GRUPO) values (?, ?, ?)"));
    // Seeded with every component name, upper-cased, so a synonym that repeats any name, or
    // another synonym, is rejected regardless of case.
    QSet<QString> taken;
    for (const Component& c : list)
        taken.insert(platform::upperAscii(c.name));
    for (const Component& c : list) {
        for (const QString& name : c.synonyms) {
            // Throws on the first clash; the synonym rows inserted before it stay in the caller's
            // transaction.
            if (taken.contains(platform::upperAscii(name)))
                throw std::logic_error("synonym used twice: " + name.toStdString());
            taken.insert(platform::upperAscii(name));
            synonym->execute({Value::text(name), Value::text(c.code), Value::text(c.group)}, &transaction);
            ++counts.synonyms;
        }
    }

    // The check looks the candidate's text up as the substance, and that text is a synonym when the item was
    // chosen through one: each substance is stored under its name and its synonyms.
    auto incompatible = database.prepare(
        QStringLiteral("insert into INCOMPAT (SUBSTANCIA, CODIGO, CODIGODOINCOMPAT) values (?, ?, ?)"));
    // Keys already written, as upper-cased substance text plus the other component's code, so
    // overlapping pairs never produce the same row twice.
    QSet<QString> pairs;
    // Writes one row per name of the substance (its main name and each synonym) with CODIGO set to
    // the other component's code and CODIGODOINCOMPAT set to the substance's own code.
    auto store = [&](const Component& substance, const Component& other) {
        QStringList names = substance.synonyms;
        names.prepend(substance.name);
        for (const QString& name : names) {
            // Names longer than 40 characters are skipped, so a long main name is represented only
            // through its shorter synonyms.
            if (name.size() > 40)
                continue;
            // The newline separator keeps a name from running into a code when the key is built.
            const QString key = platform::upperAscii(name) + u'\n' + other.code;
            if (pairs.contains(key))
                continue;
            pairs.insert(key);
            incompatible->execute({Value::text(name), Value::text(other.code), Value::text(substance.code)},
                                  &transaction);
            ++counts.incompatibilities;
        }
    };
    // Each pair is stored in both directions. {"Mentol", "Cânfora"} writes "Mentol" against
    // Cânfora's code and "Cânfora" against Mentol's code. For "Vitamina C", its synonym "Ácido
    // Ascórbico" produces a second row on that side.
    for (const auto& [first, second] : Incompatibilities) {
        // An unknown name in Incompatibilities throws here, part-way through the INCOMPAT pass.
        const Component& a = componentNamed(u(first));
        const Component& b = componentNamed(u(second));
        store(a, b);
        store(b, a);
    }
    return counts;
}

// Writes four formulas per template, one per size, each followed by its listed items and a closing
// "qsp" vehicle item, inside the caller's transaction. Formula and item codes continue after the
// current maxima, so the function can run on a table that already has rows.
FillCounts insertDemoFormulas(driver::Attachment& database, driver::Transaction& transaction)
{
    FillCounts counts;
    Statements statements = prepareFormulaStatements(database);
    // Codes are read once and then incremented locally, so no other writer may add formulas to the
    // same tables during the call.
    int formulaCode = highestCode(database, QStringLiteral("select max(CODIGOFORM) from FORMULAS"));
    int itemCode = highestCode(database, QStringLiteral("select max(CODIGOCF) from COMPFORM"));
    // Upper-cased names written in this call, to catch templates whose normalized names would
    // clash.
    QSet<QString> names;
    for (const Template& t : templates()) {
        const QString form = u(t.form);
        // Capsule templates name their size in "caps"; the others use the template's own unit.
        const QString sizeUnit = t.kind == Kind::Capsules ? u("caps") : u(t.unit);
        for (size_t variant = 0; variant < t.sizes.size(); ++variant) {
            const int size = t.sizes[variant];
            // "Creme clareador com hidroquinona 4%" with size 15 becomes "Creme clareador com
            // hidroquinona 4% - 15 g" after normalization.
            const QString name = normalizedFormulaName(u(t.name) + QStringLiteral(" - %1 %2").arg(size).arg(sizeUnit));
            // Throws on a name over 50 characters or a case-insensitive repeat; formulas already
            // written stay in the transaction.
            if (name.size() > 50 || names.contains(platform::upperAscii(name)))
                throw std::logic_error("bad demo formula name " + name.toStdString());
            names.insert(platform::upperAscii(name));
            // Incremented before use, so the first formula gets the previous maximum plus one.
            ++formulaCode;
            // A base price of 38.0 gives 38.00, 55.10, 72.20 and 89.30 for the four size variants.
            const double price = round2(t.basePrice * (1.0 + 0.45 * double(variant)));
            const bool capsules = t.kind == Kind::Capsules;
            const QString procedure =
                capsules ? u("Pesar os ativos, triturar e misturar em gral por diluição geométrica com o excipiente.")
                         : u("Pesar os ativos e solubilizar ou dispersar no veículo, incorporando aos poucos.");
            const QString continuation = capsules ? u("Encapsular, conferir o peso médio e envasar em pote âmbar.")
                                                  : u("Homogeneizar, conferir o pH e envasar em embalagem adequada.");
            // The label's two lines are joined with CRLF.
            const QString label = u(t.label) + QStringLiteral("\r\n") + u(t.dosage);
            // Capsule formulas set QDECAPSULAS to the count and leave VOLUMETOTAL null; all others
            // do the reverse, with the volume at scale 6. The timestamp puts each later formula 53
            // minutes further before the base time.
            statements.formula->execute(
                {Value::integer(formulaCode), Value::text(name), Value::text(u(t.use)), exact(price, 6),
                 Value::text(u(t.dosage)), capsules ? Value::null() : exact(size, 6),
                 capsules ? Value::integer(size) : Value::null(), Value::text(u(t.unit)), Value::text(u(t.validity)),
                 Value::null(), textOrNull(u(t.observation)), Value::text(procedure), Value::text(continuation),
                 Value::text(u(t.group)), Value::text(form), Value::text(label),
                 Value::timestamp(stamp(formulaCode * 53))},
                &transaction);
            ++counts.formulas;

            // Item order restarts at 1 for each formula; the vehicle uses 99 instead.
            int order = 0;
            // Resolves the component, takes the next item code and writes the row. The unit is cut
            // to 5 characters, the group to 3 and the component text to 60, and the price is
            // computed in the item's own unit. The item shares the formula's timestamp.
            auto addItem = [&](const QString& text, double quantity, const QString& unit, int ordem) {
                const Component& c = componentNamed(text);
                ++itemCode;
                statements.item->execute({Value::integer(itemCode), Value::integer(formulaCode), Value::text(c.code),
                                          Value::real(quantity), Value::text(unit.left(5)),
                                          Value::text(c.group.left(3)), Value::integer(ordem),
                                          exact(itemPrice(c, quantity, unit), 6), Value::text(text.left(60)),
                                          Value::timestamp(stamp(formulaCode * 53))},
                                         &transaction);
                ++counts.items;
            };
            // Listed items keep their table order as ORDEM 1, 2, 3 and so on.
            for (const ItemSpec& item : t.items) {
                const Component& c = componentNamed(u(item.component));
                // An explicit unit overrides the sale unit. "Fitomenadiona" at 1 "%" is priced by
                // dividing by 3, not by the million its "mcg" sale unit would use.
                const QString unit = item.unit ? u(item.unit) : c.saleUnit;
                addItem(u(item.component), item.quantity, unit, ++order);
            }
            // The vehicle completes the formula; the item entry files a "qsp" item at 99.
            addItem(u(t.vehicle), size, u("qsp"), 99);
        }
    }
    // The counts cover formulas and items only.
    return counts;
}

// Generates count random formulas with five distinct random components each. Work is split into
// batches of 2000 formulas, each batch in its own transaction, which is committed before progress
// reports the running total. The seed depends on the current highest formula code, so a run on the
// same database state repeats itself, and a later run draws different values.
FillCounts insertGeneratedFormulas(driver::Attachment& database, int count,
                                   const std::function<void(int written)>& progress)
{
    // kinds, forms and kindUses are parallel arrays of 20 entries, indexed by the same drawn kind.
    static const char* const kinds[] = {
        "Creme hidratante", "Creme clareador", "Creme antirrugas", "Gel secativo", "Gel redutor",
        "Gel-creme facial", "Locao corporal",  "Locao capilar",    "Serum facial", "Shampoo tratamento",
        "Sabonete facial",  "Pomada",          "Capsulas",         "Solucao oral", "Xarope",
        "Protetor solar",   "Oleo corporal",   "Espuma facial",    "Sache",        "Emulsao"};
    static const char* const actives[] = {
        "com ureia",        "com vitamina c", "com acido glicolico", "com niacinamida", "com retinol",
        "com acido kojico", "com cafeina",    "com pantenol",        "com alantoina",   "com aloe vera",
        "com camomila",     "com calendula",  "com arnica",          "com centella",    "com hamamelis",
        "com jaborandi",    "com minoxidil",  "com biotina",         "com colageno",    "com magnesio",
        "com zinco",        "com selenio",    "com coenzima q10",    "com resveratrol", "com acido hialuronico",
        "com matrixyl",     "com argireline", "com rosa mosqueta",   "com karite",      "com melatonina",
        "com teanina",      "com passiflora", "com ginkgo",          "com ginseng",     "com curcuma",
        "com gengibre",     "com spirulina",  "com cranberry",       "com propolis",    "com omega 3"};
    // Duplicate entries keep this array aligned with kinds; each entry matches a FormRow name.
    static const char* const forms[] = {"Creme",  "Creme", "Creme",   "Gel",      "Gel",    "Gel-creme", "Loção",
                                        "Loção",  "Sérum", "Shampoo", "Sabonete", "Pomada", "Cápsula",   "Solução",
                                        "Xarope", "Loção", "Óleo",    "Espuma",   "Sachê",  "Emulsão"};
    // Use for each kind, in the same index order as kinds.
    static const char* const kindUses[] = {"TÓPICO",  "TÓPICO", "TÓPICO",  "TÓPICO", "TÓPICO", "TÓPICO", "TÓPICO",
                                           "CAPILAR", "TÓPICO", "CAPILAR", "TÓPICO", "TÓPICO", "ORAL",   "ORAL",
                                           "ORAL",    "TÓPICO", "TÓPICO",  "TÓPICO", "ORAL",   "TÓPICO"};
    // Drawn independently of the kind, so any kind can get any of these groups.
    static const char* const groups[] = {"MP", "MP", "MP", "VEI", "EXC", "MP", "REV", "MP"};
    // Drawn independently of the kind and written unchanged to VALIDADE.
    static const char* const validities[] = {"1 mes", "2 meses", "3 meses", "6 meses", "1 ano", "Da MP"};

    FillCounts counts;
    // A zero or negative count returns empty counts without preparing statements or opening a
    // transaction.
    if (count <= 0)
        return counts;
    Statements statements = prepareFormulaStatements(database);
    int formulaCode = highestCode(database, QStringLiteral("select max(CODIGOFORM) from FORMULAS"));
    int itemCode = highestCode(database, QStringLiteral("select max(CODIGOCF) from COMPFORM"));
    const auto& list = components();
    // The seed adds the current maximum code, which makes the run depend on how many formulas
    // already exist.
    Sequence random(4242u + quint32(formulaCode));
    const int batch = 2000; // about 12,000 rows per transaction
    int written = 0;
    // Each loop turn opens one transaction; a batch that throws before its commit does not affect
    // the batches already committed.
    while (written < count) {
        auto transaction = database.startTransaction();
        // The last batch may be shorter; a count of 4500 gives batches of 2000, 2000 and 500.
        const int end = std::min(count, written + batch);
        // written counts the formulas finished so far and is the value passed to progress.
        for (; written < end; ++written) {
            ++formulaCode;
            const int kind = random.below(int(std::size(kinds)));
            // Compares the bytes of two identical UTF-8 literals, which is true only for the
            // "Capsulas" kind.
            const bool capsules = QByteArray(forms[kind]) == "Cápsula";
            // The code in the name keeps names unique whatever the words drawn.
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(u(kinds[kind]), u(actives[random.below(int(std::size(actives)))]))
                                     .arg(formulaCode, 6, 10, QLatin1Char('0'));
            // Capsule formulas get 30, 60, 90 or 120 capsules; the others get 30 to 220 in steps
            // of 10.
            const int size = capsules ? 30 * (1 + random.below(4)) : 30 + 10 * random.below(20);
            // The price lies between 15 and 200, rounded to cents. The unit is "caps" or "g" even
            // for oral liquids. The timestamp goes back one minute per formula already written in
            // this call and repeats every 100000 formulas, so the first formula gets the base
            // time.
            statements.formula->execute(
                {Value::integer(formulaCode), Value::text(normalizedFormulaName(name)), Value::text(u(kindUses[kind])),
                 exact(round2(15 + random.unit() * 185), 6), Value::text(u("Usar conforme orientação médica.")),
                 capsules ? Value::null() : exact(size, 6), capsules ? Value::integer(size) : Value::null(),
                 Value::text(capsules ? u("caps") : u("g")),
                 Value::text(u(validities[random.below(int(std::size(validities)))])), Value::null(), Value::null(),
                 Value::text(u("Manipular conforme o procedimento padrão.")), Value::null(),
                 Value::text(u(groups[random.below(int(std::size(groups)))])), Value::text(u(forms[kind])),
                 Value::null(), Value::timestamp(stamp(written % 100000))},
                transaction.get());
            // One formula row per loop turn; the five item rows follow below.
            ++counts.formulas;

            // Indices drawn so far for this formula; only the first k entries are read, so the
            // uninitialized tail is never compared.
            int chosen[5];
            for (int k = 0; k < 5; ++k) {
                int pick;
                bool repeated;
                // Redraws until the index differs from the earlier picks, which needs at least
                // five components in the list.
                do {
                    pick = random.below(int(list.size()));
                    repeated = std::find(chosen, chosen + k, pick) != chosen + k;
                } while (repeated);
                chosen[k] = pick;
                const Component& c = list[size_t(pick)];
                // Components sold in "%" get 0.5 to 10.0 in steps of 0.5; all others get 1 to 500
                // of their sale unit.
                const double quantity = c.saleUnit == u"%" ? 0.5 + random.below(20) * 0.5 : 1 + random.below(500);
                ++itemCode;
                // Items store the component's main name and sale unit, have a null timestamp, and
                // use ORDEM 1 to 5 with no vehicle item.
                statements.item->execute({Value::integer(itemCode), Value::integer(formulaCode), Value::text(c.code),
                                          Value::real(quantity), Value::text(c.saleUnit), Value::text(c.group.left(3)),
                                          Value::integer(k + 1), exact(itemPrice(c, quantity, c.saleUnit), 6),
                                          Value::text(c.name.left(60)), Value::null()},
                                         transaction.get());
                ++counts.items;
            }
        }
        // Commits the batch before reporting it, so the number passed to progress counts formulas
        // already committed.
        transaction->commit();
        // progress is optional; an empty function is skipped.
        if (progress)
            progress(written);
    }
    // The counts cover formulas and items across all batches.
    return counts;
}

} // namespace korvante::tools
