// CatalogueKeys: the fixed Spanish texts the viewer passes through translate, as Windows-1252
// bytes, in one list so that catalogues can be checked for completeness. The list title from
// the settings file is looked up too; only its default, "Lista Elo ZKF", is listed here.
//
// Header-only: a compile-time constant list of views into string literals, valid for the
// whole process.
#pragma once

#include <array>
#include <string_view>

namespace app {

inline constexpr std::array<std::string_view, 119> kTranslatedTexts = {
    "&Jugadores",
    "Ver &todos",
    "Establecer &filtro",
    "&Listados",
    "Listado &HTML con los jugadores visibles",
    "Listado HTML con los &n primeros jugadores visibles",
    "&Torneos",
    "Ver torneos contabilizados",
    "Acerca de...",
    "&Salir",
    "C\363d.ZKF",
    "Jugador",
    "Cat",
    "Prov",
    "ELO",
    "Partidas",
    "Club",
    "F.Nacim.",
    "Fed",
    "Pincha en la cabecera de una columna para ordenar por ella; un segundo clic invierte "
    "el orden salvo en Jugador, C\xF3"
    "d.ZKF, ELO y Partidas",
    "&Buscar",
    "Buscar comienzo del jugador",
    "Buscar &Texto",
    "Buscar cualquier parte del nombre del jugador",
    "Buscar &Siguiente",
    "Buscar desde el jugador actual hasta el final del fichero",
    "\xBF",
    "Es este?",
    "Texto no encontrado",
    "N\xFAmero de jugadores a imprimir",
    "\xA1Introduzca...!",
    "No existe el fichero TORNEOS.HTM",
    "Lista Elo ZKF",
    // The list's statistics.
    "Sin provincia",
    "Mujeres",
    "Hombres",
    "Sin indicar",
    "Sin categor\xED"
    "a",
    "&Estad\xEDsticas...",
    "Estad\xEDsticas de la lista",
    "&Guardar gr\xE1"
    "ficos como PNG...",
    "&Cerrar",
    "Guardar gr\xE1"
    "ficos",
    "Im\xE1genes PNG (*.png)",
    "No se pudo guardar el fichero",
    "Resumen",
    "Jugadores",
    "Elo medio",
    "Elo mediano",
    "Elo m\xE1s alto",
    "Distribuci\xF3n del Elo",
    "Jugadores por provincia",
    "Provincia",
    "Jugadores por sexo",
    "Sexo",
    "Jugadores por categor\xED"
    "a de edad",
    "Categor\xED"
    "a",
    "Clubes con m\xE1s jugadores",
    "Clubes por el Elo medio de sus 5 mejores jugadores",
    "Mayores subidas de Elo",
    "Subida",
    // Export, the advanced filter and ranked listings.
    "Filtro a&vanzado...",
    "Exportar la lista visible a CSV...",
    "Filtro avanzado",
    "Elo &desde",
    "Elo &hasta",
    "Categor\xED"
    "a de &edad",
    "A\xF1o de &referencia",
    "&Federaci\xF3n",
    "Valor de &Cat",
    "El &nombre contiene",
    "(ninguna)",
    "(todas)",
    "Jugadores visibles:",
    "Aceptar",
    "Cancelar",
    "Exportar la lista visible a CSV",
    "Ficheros CSV (*.csv)",
    "Pos.",
    // Orders, the browser, a list held elsewhere.
    "&Ordenar por",
    "No se pudo abrir %1 con el navegador.",
    "La lista est\xE1 abierta en otro programa.",
    // Qt's own texts, by the Spanish of Qt's translation (ui/QtTexts.cpp).
    "Ver en:",
    "&Nombre de fichero:",
    "Ficheros de tipo:",
    "&Guardar",
    "&Abrir",
    "Guardar como",
    "Atr\xE1s",
    "Siguiente",
    "Directorio superior",
    "Crear nueva carpeta",
    "Vista de lista",
    "Vista detallada",
    "Nueva carpeta",
    "&Nueva carpeta",
    "Cambia&r de nombre",
    "&Borrar",
    "Mostrar los fic&heros ocultos",
    "El fichero %1 ya existe.\n\xBF"
    "Desea reemplazarlo?",
    "Nombre",
    "Tama\xF1o",
    "Tipo",
    "\xDAltima modificaci\xF3n",
    "Guardar",
    "Abrir",
    "Cerrar",
    "&S\xED",
    "&No",
    "&Deshacer",
    "&Rehacer",
    "Cor&tar",
    "&Copiar",
    "&Pegar",
    "Borrar",
    "Seleccionar todo",
    "&Seleccionar todo",
    "&Aumentar",
    "Re&ducir",
};

}  // namespace app
