// The match lines of the sample phrase set: what the watchers say, in the four
// sample languages (Italian, Spanish, Portuguese, Dutch), and the trees that
// choose among them by a bit or two of the condition set.
#include "phrase_lines.h"

namespace phw {

namespace {

const std::vector<MatchLine> kLines = {
    {{"La gioca avanti", "La juega adelante", "Joga para a frente", "Hij speelt hem door"}},                   // 0
    {{"Lancio lungo in avanti", "Balon largo adelante", "Bola longa para a frente", "Een lange bal naar voren"}},
    {{"Ben controllata", "Bien controlada", "Bem dominada", "Goed aangenomen"}},
    {{"La stoppa", "La baja", "Mata no peito", "Neemt hem mee"}},
    {{"A centrocampo", "Al centro del campo", "No meio campo", "Naar het middenveld"}},
    {{"Passaggio", "Pase", "Passe", "Pass"}},                                                                   // 5
    {{"Palla alta sopra la difesa", "Balon por encima de la defensa", "Bola por cima da defesa",
      "Een bal over de verdediging"}},
    {{"Passaggio in verticale", "Pase en profundidad", "Passe em profundidade", "Een pass naar voren"}},
    {{"E alle spalle della difesa", "Esta a la espalda de la defensa", "Esta nas costas da defesa",
      "Hij is achter de verdediging"}},
    {{"E trova il compagno", "Y encuentra a su companero", "E encontra o companheiro", "En hij vindt zijn man"}},
    {{"Non c'e nessuno", "No hay nadie", "Nao tem ninguem", "Er staat niemand"}},                              // 10
    {{"Intercettato", "Interceptado", "Interceptado", "Onderschept"}},
    {{"Palla persa", "Balon perdido", "Perdeu a bola", "Balverlies"}},
    {{"Ha spazio per correre", "Tiene espacio para correr", "Tem espaco para correr", "Hij heeft ruimte"}},
    {{"Palla recuperata", "Balon recuperado", "Bola recuperada", "Teruggewonnen"}},
    {{"E il gioco si ferma", "Y se para el juego", "E o jogo para", "En het spel ligt stil"}},                 // 15
    {{"Non ne esce nulla", "No sale nada", "Nao da em nada", "Dat levert niets op"}},
    {{"Lungo la fascia", "Por la banda", "Pela lateral", "Langs de zijlijn"}},
    {{"Nella trequarti", "En el ultimo tercio", "No terco final", "In het laatste deel"}},
    {{"Si parte", "Empieza", "Comecou", "Het is begonnen"}},
    {{"Si riparte", "Se reanuda", "Recomeca", "Het gaat weer verder"}},                                       // 20
    {{"Schieramenti", "Alineaciones", "Escalacoes", "Opstellingen"}},
    {{"Le formazioni", "Los equipos", "Os times", "De ploegen"}},
    {{"Un gol di differenza", "Un gol de diferencia", "Um gol de diferenca", "Een doelpunt verschil"}},
    {{"Si ricomincia", "Se vuelve a jugar", "A bola volta a rolar", "Er wordt weer gespeeld"}},
    {{"Tira", "Dispara", "Chuta", "Hij schiet"}},                                                               // 25
    {{"Un tentativo", "Un intento", "Uma tentativa", "Een poging"}},
    {{"Parata", "Parada", "Defendeu", "Gered"}},
    {{"Fuori di poco", "Fuera por poco", "Para fora", "Naast"}},
    {{"Punta la difesa", "Encara a la defensa", "Parte para cima", "Hij gaat erop af"}},
    {{"Porta palla", "Conduce el balon", "Conduz a bola", "Hij dribbelt door"}},                               // 30
    {{"Se ne va", "Se escapa", "Arranca sozinho", "Hij breekt door"}},
    {{"Un altro tiro", "Otro disparo", "Mais um chute", "Weer een schot"}},
    {{"Gol", "Gol", "Gol", "Doelpunt"}},
    {{"segna", "marca", "marca", "scoort"}},
    {{"che conclusione", "que definicion", "que finalizacao", "wat een afwerking"}},                           // 35
    {{"Il pubblico e in piedi", "El publico esta de pie", "A torcida vibra", "Het publiek staat op"}},
    {{"Rivediamolo", "Veamoslo otra vez", "Vamos ver de novo", "Nog een keer bekijken"}},
    {{"Che rapidita", "Que rapido", "Que rapido", "Dat ging snel"}},
    {{"Autogol", "Gol en propia puerta", "Gol contra", "Een eigen doelpunt"}},
    {{"Occasione", "Ocasion", "Chance", "Een kans"}},                                                           // 40
    {{"Pericolo", "Peligro", "Perigo", "Gevaar"}},
    {{"Tengono palla", "Mantienen el balon", "Mantem a posse", "Ze houden de bal"}},
    {{"Possesso paziente", "Posesion paciente", "Posse paciente", "Rustig balbezit"}},
    {{"Che botta", "Que disparo", "Que chute", "Wat een knal"}},
    {{"Fine primo tempo", "Final de la primera parte", "Fim do primeiro tempo", "Dat is rust"}},               // 45
    {{"Fischia l'arbitro", "Pita el arbitro", "Apita o arbitro", "De scheidsrechter fluit"}},
    {{"Gioco fermo", "Juego detenido", "Jogo parado", "Het spel ligt stil"}},
    {{"Fallo", "Falta", "Falta", "Een overtreding"}},
    {{"Punizione", "Tiro libre", "Tiro livre", "Vrije trap"}},
    {{"Cartellino giallo", "Tarjeta amarilla", "Cartao amarelo", "Een gele kaart"}},                           // 50
    {{"Richiamo dell'arbitro", "Aviso del arbitro", "Advertencia do arbitro", "Een waarschuwing"}},
    {{"L'arbitro ha visto", "El arbitro lo vio", "O arbitro viu", "De scheidsrechter zag het"}},
    {{"Ancora fallo su di lui", "Otra falta sobre el", "De novo derrubado", "Weer neergehaald"}},
    {{"La prende il portiere", "La atrapa el portero", "O goleiro segura", "De keeper heeft hem"}},
    {{"Mani sicure", "Manos seguras", "Maos seguras", "Veilige handen"}},                                     // 55
    {{"Calcio piazzato", "Jugada a balon parado", "Bola parada", "Een standaardsituatie"}},
    {{"La barriera e pronta", "La barrera esta lista", "A barreira esta pronta", "De muur staat"}},
    {{"Rigore", "Penalti", "Penalti", "Strafschop"}},
    {{"Attaccano", "Atacan", "Atacam", "Ze vallen aan"}},
    // the presentations: the opening and its list, the break and its list
    {{"Benvenuti", "Bienvenidos", "Bem vindos", "Welkom"}},                                                   // 60
    {{"Amichevole", "Amistoso", "Amistoso", "Oefenduel"}},
    {{"Classifica", "Tabla", "Tabela", "De stand"}},
    {{"Possesso", "Posesion", "Posse", "Balbezit"}},
    {{"In palio", "En juego", "Em jogo", "Inzet"}},
    {{"In campo", "En el campo", "Em campo", "Op het veld"}},                                                 // 65
    {{"Pronti", "Listos", "Prontos", "Klaar"}},
    {{"Si comincia", "Empezamos", "Vai comecar", "Daar gaan we"}},
    {{"Intervallo", "Descanso", "Intervalo", "Rust"}},
    {{"Uno a zero", "Uno a cero", "Um a zero", "Een nul"}},
    {{"I numeri", "Los numeros", "Os numeros", "De cijfers"}},                                                // 70
    {{"Il punteggio", "El marcador", "O placar", "De score"}},
    {{"Si riprende", "Se reanuda", "Recomeca", "Verder"}},
    // the summaries of quiet play
    {{"Che partita", "Que partido", "Que jogo", "Wat een wedstrijd"}},
    {{"Spingono in avanti", "Empujan hacia delante", "Pressionam no ataque", "Ze drukken door"}},
    {{"Il gioco cambia", "El juego cambia", "O jogo muda", "Het spel kantelt"}},                             // 75
    {{"Dominano il centrocampo", "Dominan el centro del campo", "Dominam o meio campo",
      "Ze beheersen het middenveld"}},
    {{"Pericolosi in contropiede", "Peligrosos al contragolpe", "Perigosos no contra-ataque",
      "Gevaarlijk op de counter"}},
    {{"Troppi falli", "Demasiadas faltas", "Faltas demais", "Te veel overtredingen"}},
    // the time marks at their minutes, and the count of added minutes
    {{"Un quarto d'ora di gioco", "Un cuarto de hora de juego", "Quinze minutos de jogo",
      "Een kwartier gespeeld"}},                                                                              // 80
    {{"Mezz'ora di gioco", "Media hora de juego", "Meia hora de jogo", "Een half uur gespeeld"}},
    {{"Cinque minuti all'intervallo", "Cinco minutos para el descanso", "Cinco minutos para o intervalo",
      "Nog vijf minuten tot de rust"}},
    {{"Un'ora di gioco", "Una hora de juego", "Uma hora de jogo", "Een uur gespeeld"}},
    {{"Un quarto d'ora alla fine", "Un cuarto de hora para el final", "Quinze minutos para o fim",
      "Nog een kwartier te gaan"}},
    {{"Cinque minuti alla fine", "Cinco minutos para el final", "Cinco minutos para o fim",
      "Nog vijf minuten te gaan"}},                                                                           // 85
    {{"Quattro minuti di recupero", "Cuatro minutos de descuento", "Quatro minutos de acrescimo",
      "Vier minuten extra"}},
    {{"Ci sara del recupero", "Habra tiempo anadido", "Havera acrescimos", "Er komt extra tijd bij"}},
    // the rotation's rows of quiet play
    {{"Tante occasioni da entrambe le parti", "Muchas ocasiones en ambos lados", "Muitas chances dos dois lados",
      "Kansen aan beide kanten"}},
    {{"Si gioca a buon ritmo", "Se juega a buen ritmo", "Joga-se em bom ritmo", "Er wordt in een goed tempo gespeeld"}},
    {{"Cercano ancora il primo gol", "Todavia buscan su primer gol", "Ainda buscam o primeiro gol",
      "Ze zoeken nog hun eerste doelpunt"}},                                                                  // 90
    {{"Cercano il gol", "Buscan el gol", "Buscam o gol", "Ze zoeken de goal"}},
    {{"Ancora nessun tiro", "Todavia ningun tiro", "Ainda nenhum chute", "Nog geen schot"}},
    {{"I primi tiri in porta", "Los primeros tiros a puerta", "Os primeiros chutes ao gol", "De eerste schoten"}},
    {{"Un solo gol finora", "Un solo gol hasta ahora", "Um gol so ate agora", "Nog maar een doelpunt"}},
    {{"Il primo tempo volge al termine", "Se acaba la primera parte", "O primeiro tempo chega ao fim",
      "De eerste helft loopt ten einde"}},                                                                    // 95
    {{"In vantaggio, gestiscono la gara", "Por delante, controlan el partido", "Na frente, controlam o jogo",
      "Ze staan voor en houden controle"}},
    {{"Sotto nel punteggio, devono reagire", "Por detras, tienen que reaccionar", "Atras no placar, precisam reagir",
      "Ze staan achter en moeten reageren"}},
    {{"Partita equilibrata", "Partido igualado", "Jogo equilibrado", "Een gelijkopgaande wedstrijd"}},
    {{"Stanno vincendo", "Van ganando", "Estao vencendo", "Ze staan op winst"}},
    {{"La partita entra nella fase decisiva", "El partido entra en la fase decisiva", "O jogo entra na fase decisiva",
      "De wedstrijd gaat de beslissende fase in"}},                                                           // 100
    // the ending's award scene
    {{"Ecco i campioni", "Aqui estan los campeones", "Ai estao os campeoes", "Daar zijn de kampioenen"}},
    {{"Un altro trofeo in bacheca", "Otro trofeo para la vitrina", "Mais um trofeu para a galeria",
      "Weer een prijs in de kast"}},
    {{"Che festa sul campo", "Que fiesta en el campo", "Que festa no campo", "Wat een feest op het veld"}},
    {{"Sentite il pubblico", "Escuchen a la aficion", "Ouca a torcida", "Hoor het publiek"}},
    {{"Una stagione da ricordare", "Una temporada para recordar", "Uma temporada para lembrar",
      "Een seizoen om nooit te vergeten"}},                                                                   // 105
    {{"Il pubblico canta", "La aficion canta", "A torcida canta", "Het publiek zingt"}},
    {{"Alzano il trofeo", "Levantan el trofeo", "Levantam o trofeu", "Ze heffen de trofee"}},
    {{"Il capitano riceve la coppa", "El capitan recibe la copa", "O capitao recebe a taca",
      "De aanvoerder krijgt de beker"}},
    {{"Meritano questa vittoria", "Se merecen esta victoria", "Merecem esta vitoria", "Ze verdienen deze zege"}},
    {{"Una serata indimenticabile", "Una noche inolvidable", "Uma noite inesquecivel",
      "Een onvergetelijke avond"}},                                                                           // 110
    {{"Campioni senza discussione", "Campeones sin discusion", "Campeoes sem discussao", "Onbetwiste kampioenen"}},
};

// The player changes: one for a player who cannot go on, one at half time, and
// any other.
const std::vector<MatchLine> kChangeLines = {
    {{"Cambio forzato, esce l'infortunato", "Cambio obligado, sale el lesionado", "Substituicao forcada, sai o lesionado",
      "Een gedwongen wissel, de geblesseerde gaat eruit"}},
    {{"Un cambio all'intervallo", "Un cambio en el descanso", "Uma substituicao no intervalo", "Een wissel in de rust"}},
    {{"Cambio", "Cambio", "Substituicao", "Een wissel"}},
};
constexpr u32 kChange = kChangeLineBase;

// Each event: its branches (a condition bit and its line), then the line
// said when neither bit is set. The lines of open play that come often take
// only some of their chances (kicks one in four, passes more), so that the
// commentator leaves room for the crowd yet speaks of the play; the rarer
// moments (a take-over, a shot, a run past the marker) take each one he is
// free for. A kick at goal takes one in two: its shot's line comes a frame
// later and finds him free only when the kick's was not said. A side keeping
// the ball is tried every frame of its spell, so one in ten is soon enough.
// The line at the kick-off after a goal comes while the goal's lines still
// play and is tried once only, so it queues behind them; so does the replay's line.
const std::vector<EventLines> kEvents = {
    {2, {{18, 1}}, 0, false, false, 25},
    {3, {{6, 3}}, 2, false, false, 25},
    {172, {{0, 4}}, 2, false, false, 25},
    {8, {{2, 6}, {4, 7}}, 5, false, false, 40},
    {9, {{6, 8}}, 9, false, false, 50},
    {10, {{3, 10}, {2, 11}}, 12, false, false, 50},
    {14, {{2, 13}}, 14, false, false, 100},
    {15, {{3, 15}}, 16, false, false, 15},
    {127, {{0, 17}}, 18, false, false, 100},
    {49, {{0, 19}}, 20, false, true},
    {174, {{4, 21}}, 22, false},
    {50, {{44, 23}}, 24, false, true},
    {16, {{0, 25}}, 26, false, false, 10},
    {17, {{0, 27}}, 28, false, false, 10},
    {21, {{0, 29}}, 30, false, false, 10},
    {68, {{0, 31}}, 30, false, false, 10},
    {48, {{0, 32}}, 26, false, false, 10},
    {47, {{0, 38}}, 33, false},
    {80, {{0, 39}}, 33, false},
    {77, {{0, 37}}, 37, false, true},
    {78, {{0, 33}}, 33, false, true},
    {122, {{0, 34}}, 33, true},
    {79, {{0, 35}}, 36, true, true},
    {13, {{0, 40}}, 41, false, false, 10},
    {18, {{0, 42}}, 43, false, false, 50},
    {22, {{0, 44}}, 25, false, false, 100},
    {105, {{0, 45}}, 46, false},
    {43, {{0, 47}}, 46, false, false, 10},
    {44, {{0, 24}}, 47, false, false, 10},
    {45, {{0, 47}}, 46, false, false, 10},
    {57, {{0, 48}}, 49, false},
    {71, {{0, 48}}, 46, false, false, 10},
    {72, {{0, 50}}, 51, false},
    {124, {{0, 52}}, 48, false},
    {154, {{0, 53}}, 48, false, false, 10},
    {155, {{0, 53}}, 48, false, false, 10},
    {156, {{0, 53}}, 48, false, false, 10},
    {188, {{0, 50}}, 51, false},
    {31, {{0, 54}}, 55, false},
    {32, {{0, 37}}, 37, false},
    {58, {{0, 56}}, 49, false},
    {59, {{0, 57}}, 56, false},
    {60, {{0, 58}}, 56, false},
    {62, {{0, 58}}, 49, false},
    {19, {{0, 59}}, 40, false, false, 50},
    {23, {{0, 25}}, 26, false, false, 100},
    {24, {{0, 44}}, 26, false, false, 100},
    {25, {{0, 40}}, 26, false, false, 50},
    {53, {{0, 60}}, 60, false},
    {106, {{4, 61}}, 61, false},
    {186, {{409, 62}}, 62, false},
    {171, {{4, 63}}, 63, false},
    {176, {{0, 64}}, 64, false},
    {54, {{1, 65}}, 65, false},
    {123, {}, 66, false},
    {125, {{3, 67}}, 67, false},
    {51, {{309, 69}}, 68, false, true},
    {168, {{437, 70}}, 70, false},
    {169, {{0, 71}}, 71, false},
    {52, {{2, 72}}, 72, false},
    {178, {{2, 73}}, 73, false},
    {179, {{2, 74}}, 74, false},
    {182, {{1, 75}}, 75, false},
    {183, {{2, 76}}, 76, false},
    {184, {}, 77, false},
    {164, {{5, 78}}, 78, false},
    // The time line speaks at its minutes only: at others the watcher tries again.
    {46, {{1, 79}, {3, 80}, {4, 81}, {6, 82}, {8, 83}, {9, 84}}, kNoLine, false},
    {126, {{7, 85}}, 86, false},
    // The rotation's rows come once a minute at most and find the commentator
    // busy more often than not: their lines queue behind what he says.
    {103, {{8, 87}}, 88, false, true},
    {146, {{16, 89}}, 90, false, true},
    {95, {{13, 91}}, 92, false, true},
    {97, {{11, 93}}, 94, false, true},
    {98, {{11, 95}, {12, 96}}, 97, false, true},
    {99, {{78, 98}}, 99, false, true},
    // A player change: who could not go on, a change at half time, any other.
    // It follows the line before it, which the commentator is still saying.
    {56, {{4, kChange + 0}, {68, kChange + 1}}, kChange + 2, false, true},
    // The award scene's moments come close together: each line queues behind
    // the one before. The first names a first title (bit 1) or another (bit 2).
    {107, {{1, 100}, {2, 101}}, 100, false, true},
    {108, {}, 102, false, true},
    {109, {}, 103, false, true},
    {110, {}, 104, false, true},
    {111, {}, 105, false, true},
    {112, {}, 106, false, true},
    {113, {}, 107, false, true},
    {114, {}, 108, false, true},
    {142, {}, 109, false, true},
    {145, {}, 110, false, true},
};

}  // namespace

const std::vector<MatchLine>& matchLines() { return kLines; }
const std::vector<MatchLine>& changeLines() { return kChangeLines; }
const std::vector<EventLines>& eventLines() { return kEvents; }

}  // namespace phw
