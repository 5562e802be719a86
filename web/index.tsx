import './styles/global.css';
import { bootPage } from './app/pageBoot';

bootPage();
