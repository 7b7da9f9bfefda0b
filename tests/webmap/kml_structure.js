// The KML 2.2 structure check: the document is read with the KML 2.2 mapping of ogc-schemas, which
// refuses any element that KML 2.2 does not define where it stands. Prints the document's name, its
// style ids and, per placemark, its style and geometry with the number of coordinate tuples; exits
// 1 with the error when the document does not read.
//   node kml_structure.js FILE.kml
'use strict';
const Jsonix = require('jsonix').Jsonix;
const { XLink_1_0, Atom_1_0 } = require('w3c-schemas');
const { KML_2_2_0, xAL_2_0 } = require('ogc-schemas');

const context = new Jsonix.Context([XLink_1_0, Atom_1_0, xAL_2_0, KML_2_2_0]);
try {
  context.createUnmarshaller().unmarshalFile(process.argv[2], (result) => {
    if (result.name.localPart !== 'kml') throw new Error('root is ' + result.name.localPart);
    const doc = result.value.abstractFeatureGroup;
    if (!doc || doc.name.localPart !== 'Document') throw new Error('no Document');
    const d = doc.value;
    const lines = ['name ' + d.name];
    lines.push('styles ' + (d.abstractStyleSelectorGroup || []).map((s) => s.value.id).join(' '));
    for (const f of d.abstractFeatureGroup || []) {
      if (f.name.localPart !== 'Placemark') throw new Error('feature ' + f.name.localPart);
      const g = f.value.abstractGeometryGroup;
      let tuples = 0;
      let kind = 'none';
      if (g) {
        kind = g.name.localPart;
        const c = kind === 'Polygon' ? g.value.outerBoundaryIs.linearRing.coordinates : g.value.coordinates;
        tuples = (c || []).join(' ').trim().split(/\s+/).filter((t) => t !== '').length;
      }
      lines.push('placemark ' + f.value.styleUrl + ' ' + kind + ' ' + tuples);
    }
    console.log(lines.join('\n'));
  });
} catch (e) {
  console.log('ERROR ' + e.message);
  process.exit(1);
}
