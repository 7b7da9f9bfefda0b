#!/bin/sh
# Remakes the tables of this folder with GDAL from tests/data/shp/naturalearth_cities (run it here).
set -e
src=../../shp/naturalearth_cities/naturalearth_cities.shp
rm -f cities_* rows7.*
# Field names in a page of two-byte characters (Big5, CP932) or of one byte (CP1251, named by the
# .cpg, or only by the language-driver byte 201), beside a lower-case ASCII name.
for enc in BIG5 CP932 CP1251 LDID/201; do
    case $enc in
    BIG5) stem=cities_big5 a=地址 b=人口 ;;
    CP932) stem=cities_cp932 a=都市 b=人口 ;;
    CP1251) stem=cities_cp1251 a=ГОРОД b=НАСЕЛЕНИЕ ;;
    LDID/201) stem=cities_ldid201 a=ГОРОД b=НАСЕЛЕНИЕ ;;
    esac
    ogr2ogr -f "ESRI Shapefile" -lco ENCODING=$enc -dialect sqlite \
        -sql "SELECT geometry, name AS \"$a\", ROWID AS \"$b\", ROWID * 10 AS osm_id FROM naturalearth_cities WHERE ROWID < 5" \
        $stem.shp $src
done
# Six cities, the third deleted by GDAL without packing: its row is marked '*', its shape stays.
ogr2ogr -f "ESRI Shapefile" -where "FID < 6" cities_deleted.shp $src
ogrinfo cities_deleted.shp -oo AUTO_REPACK=NO -dialect SQLite -sql "DELETE FROM cities_deleted WHERE ROWID=2"
# Six shapes and a table of seven rows: the seventh row has no shape.
ogr2ogr -f "ESRI Shapefile" -where "FID < 6" cities_extra.shp $src
ogr2ogr -f "ESRI Shapefile" -where "FID < 7" -nlt NONE rows7.dbf $src
mv rows7.dbf cities_extra.dbf
rm -f rows7.* cities_*.prj
